// Feeds every input to the database reader and to the one it replaced (tinyxml2's document,
// then the tree built from it): both must build the same tree, or refuse the file with the
// same messages.

#include "comparereaders.h"
#include "quiet.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.filePath("input.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString difference = readersDiffer(input);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "The readers differ in %s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
