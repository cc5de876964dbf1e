// Feeds arbitrary bytes to the database reader, then writes and reads the result again: a
// hostile or damaged file must give a message or a tree, never a crash, and what was read
// must survive a save.

#include "quiet.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace
{

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.filePath("input.xml");
    const QString first = dir.filePath("first.xml");
    const QString second = dir.filePath("second.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    auto* root = new Task("root", 0, 0);
    auto* model = new TaskModel(root);
    if (model->readXml(input)) {
        model->writeXml(first);
        delete model;
        delete root;
        resetTaskGlobals();

        // The file as written reads back and writes the same bytes again, but for carriage
        // returns, which the parser turns into line feeds.
        root = new Task("root", 0, 0);
        model = new TaskModel(root);
        if (!model->readXml(first))
            std::abort();
        model->writeXml(second);
        if (contents(first).replace("\r\n", "\n").replace('\r', '\n') != contents(second))
            std::abort();
    }
    delete model;
    delete root;
    resetTaskGlobals();
    return 0;
}
