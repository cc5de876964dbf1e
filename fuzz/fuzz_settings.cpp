// Feeds arbitrary bytes to the tree-document reader: a hand-edited or damaged document must give
// a status and a message, never a crash, and the status is one the start-up knows.

#include "quiet.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const bool madeFiles = [] {
        QDir(dir.path()).mkpath("img");
        for (const char* name : {"db.xml", "sync.sh"}) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
        return true;
    }();
    if (!madeFiles)
        return 0;
    const QString document = dir.filePath("default.json");
    {
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    resetSettings();
    settings.document_path = document;
    // Relative paths in the document resolve against the current folder; the fuzzer's own
    // paths may be relative too, so the folder is put back at once.
    const QString fuzzerFolder = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const int status = settings.read();
    QDir::setCurrent(fuzzerFolder);
    if (status != 0 && status != 2 && status != 3 && status != 5 && status != 6 && status != 999)
        std::abort();
    return 0;
}
