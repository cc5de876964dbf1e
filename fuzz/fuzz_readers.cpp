// Feeds every input to the database reader and to the one it replaced (tinyxml2's document,
// then the tree built from it): both must build the same tree, or refuse the file with the
// same messages.

#include "quiet.h"
#include "report.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TreeRead legacyReadXml(TaskModel& model, const QString& path, Report* report);

namespace
{

// Every field the reader fills, item by item, with the items the links made.
void describe(const Task* item, QString& out)
{
    const TaskData* note = item->data;
    quint64 timeBits = 0;
    std::memcpy(&timeBits, &note->time, sizeof timeBits);
    out += QString("[%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(note->id, note->name, note->text, note->view, QString::number(timeBits, 16),
                    QString::number(note->cost), QString::number(note->flags),
                    QString::number(note->items.size()), QString::number(item->children.size()));
    for (const Task* child : item->children)
        describe(child, out);
    out += ']';
}

struct Seen {
    bool ok = false;
    QString reason;
    QString messages;
    QString tree;
    QByteArray written;
};

template <typename Read> Seen readWith(const QString& path, Read read)
{
    auto* root = new Task("root", 0, 0);
    auto* model = new TaskModel(root);
    Report report;
    const TreeRead outcome = read(*model, path, &report);
    Seen seen;
    seen.ok = outcome.ok;
    seen.reason = outcome.reason;
    for (const Message& m : report.messages)
        seen.messages += QString::number(m.kind) + '|' + m.title + '|' + m.text + '\n';
    describe(root, seen.tree);
    seen.written = model->toXml();
    delete model;
    delete root;
    resetTaskGlobals();
    return seen;
}

void differ(const char* what, const QString& now, const QString& before)
{
    std::fprintf(stderr, "The readers differ in %s:\nnow:    %s\nbefore: %s\n", what,
                 qPrintable(now.left(2000)), qPrintable(before.left(2000)));
    std::abort();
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
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const Seen now = readWith(input, [](TaskModel& model, const QString& path, Report* report) {
        return model.readXml(path, report);
    });
    const Seen before = readWith(input, legacyReadXml);
    if (now.ok != before.ok)
        differ("the outcome", now.ok ? "read" : "refused", before.ok ? "read" : "refused");
    if (now.reason != before.reason)
        differ("the reason", now.reason, before.reason);
    if (now.messages != before.messages)
        differ("the messages", now.messages, before.messages);
    if (now.tree != before.tree)
        differ("the tree", now.tree, before.tree);
    if (now.written != before.written)
        differ("the bytes written", QString::fromUtf8(now.written),
               QString::fromUtf8(before.written));
    return 0;
}
