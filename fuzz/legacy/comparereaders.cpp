/*
 * Reads one file twice, each time into a fresh root and model, and compares what came out. Each
 * reading is boiled down to strings and bytes and its tree destroyed before the next begins, since
 * both fill the same task globals. The comparison goes from outcome to messages, tree and written
 * bytes, and the first mismatch is the one told.
 */
#include "comparereaders.h"

#include "report.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <cstring>

namespace
{

// Every field the reader fills, item by item, with the items the links made.
void describe(const Task* item, QString& out)
{
    const TaskData* note = item->data;
    // The time is compared bit by bit, so two values that print alike but differ still show.
    quint64 timeBits = 0;
    std::memcpy(&timeBits, &note->time, sizeof timeBits);
    // All nine go in one call, so a "%1" inside a note's text is not taken for a placeholder.
    out += QString("[%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(note->id, note->name, note->text, note->view, QString::number(timeBits, 16),
                    QString::number(note->cost), QString::number(note->flags),
                    QString::number(note->items.size()), QString::number(item->children.size()));
    for (const Task* child : item->children)
        describe(child, out);
    out += ']';
}

struct Seen {
    QString outcome;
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
    seen.outcome = (outcome.ok ? "read" : "refused: ") + outcome.reason;
    for (const Message& m : report.messages)
        seen.messages += QString::number(m.kind) + '|' + m.title + '|' + m.text + '\n';
    describe(root, seen.tree);
    // Taken while the model lives, and after a refusal too.
    seen.written = model->toXml();
    delete model;
    delete root;
    resetTaskGlobals();
    return seen;
}

QString difference(const char* what, const QString& now, const QString& before)
{
    // Only the report is cut to 2000 characters; the strings were compared whole.
    return QString("the %1:\nnow:    %2\nbefore: %3").arg(what, now.left(2000), before.left(2000));
}

} // namespace

QString readersDiffer(const QString& path)
{
    const Seen now = readWith(path, [](TaskModel& model, const QString& file, Report* report) {
        return model.readXml(file, report);
    });
    const Seen before = readWith(path, legacyReadXml);
    if (now.outcome != before.outcome)
        return difference("outcome", now.outcome, before.outcome);
    if (now.messages != before.messages)
        return difference("messages", now.messages, before.messages);
    if (now.tree != before.tree)
        return difference("tree", now.tree, before.tree);
    if (now.written != before.written)
        return difference("bytes written", QString::fromUtf8(now.written),
                          QString::fromUtf8(before.written));
    return {};
}
