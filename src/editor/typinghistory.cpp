/*
 * Records typing as runs and takes them back or repeats them on a note's stored text. The first
 * typed() opens a run and keeps the text as it was; close() compares that with the note's text and
 * keeps only the span that differs. Runs below the index done can be undone, those from it on
 * redone. The editor's text must therefore be stored in the note before close(), and the run
 * closed before undo() or redo(), which do nothing while one is open.
 */
#include "typinghistory.h"

#include "idtable.h"
#include "task.h"

#include <QHash>

#include <utility>

TypingHistory::TypingHistory(QObject* parent) : QObject(parent)
{
    pause.setSingleShot(true);
    pause.setInterval(1500);
    // Only tells that typing has paused; the run stays open until close() or clear() is called.
    connect(&pause, &QTimer::timeout, this, [this] {
        if (open)
            emit paused();
    });
}

void TypingHistory::typed(const TaskData* note)
{
    pause.start();
    if (open)
        return;
    open = true;
    current = Run();
    current.idBefore = current.idAfter = note->id;
    current.titleBefore = note->name;
    textBefore = note->text;
    // What was undone cannot be done again once something new is done.
    dropUndone();
    emit opened();
}

void TypingHistory::followId(const QString& oldId, const QString& newId)
{
    // idBefore stays, since undoing the run gives the note that id back and redo() looks it up
    // there.
    if (open && current.idAfter == oldId)
        current.idAfter = newId;
    emit changed();
}

void TypingHistory::close(const TaskData* note)
{
    if (!open)
        return;
    open = false;
    pause.stop();
    const QString before = std::exchange(textBefore, QString());
    if (!note || note->id != current.idAfter ||
        (note->text == before && note->name == current.titleBefore)) {
        emit dropped();
        return;
    }
    const QString& after = note->text;
    // The span that changed lies between what the two texts share at either end.
    qsizetype prefix = 0;
    const qsizetype shorter = qMin(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    // The suffix may not reach into the prefix: for "aa" to "aaa" the prefix is 2, so the suffix
    // stays 0 and "a" is inserted at 2. For "cat" to "cart" they are 2 and 1, with "r" inserted at
    // 2.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    current.at = prefix;
    current.removed = before.mid(prefix, before.size() - prefix - suffix);
    current.inserted = after.mid(prefix, after.size() - prefix - suffix);
    current.hashBefore = qHash(before);
    current.hashAfter = qHash(after);
    current.titleAfter = note->name;
    runs.append(current);
    // The runs undone earlier went when this one opened, so the new run is the last and nothing is
    // left to redo.
    done = int(runs.size());
    emit changed();
}

void TypingHistory::clear()
{
    const bool wasOpen = std::exchange(open, false);
    pause.stop();
    textBefore.clear();
    runs.clear();
    done = 0;
    if (wasOpen)
        emit dropped();
    emit changed();
}

QString TypingHistory::title(int run) const
{
    if (run >= 0 && run < runs.size())
        return runs.at(run).titleAfter;
    // The open run's note, named as it is now.
    const TaskData* note = open ? itemsById.value(current.idAfter) : nullptr;
    return note ? note->name : current.titleBefore;
}

TaskData* TypingHistory::undo()
{
    if (open || done == 0)
        return nullptr;
    TaskData* note = apply(runs[done - 1], false);
    // A run that could not be applied keeps its place and is tried again next time.
    if (note)
        --done;
    return note;
}

TaskData* TypingHistory::redo()
{
    if (open || done == runs.size())
        return nullptr;
    TaskData* note = apply(runs[done], true);
    if (note)
        ++done;
    return note;
}

TaskData* TypingHistory::apply(Run& run, bool forward)
{
    TaskData* note = itemsById.value(forward ? run.idBefore : run.idAfter);
    const QString& from = forward ? run.removed : run.inserted;
    const QString& to = forward ? run.inserted : run.removed;
    // Only the very text the run left (or found) is changed back (or again).
    if (!note || qHash(note->text) != (forward ? run.hashBefore : run.hashAfter) ||
        note->text.mid(run.at, from.size()) != from)
        return nullptr;
    note->setText(QString(note->text).replace(run.at, from.size(), to));
    note->setName(forward ? run.titleAfter : run.titleBefore);
    changeNoteId(note->id, forward ? run.idAfter : run.idBefore);
    // Another note may have taken the id meanwhile; the note then has one of its own.
    (forward ? run.idAfter : run.idBefore) = note->id;
    lastChangeEnd = int(run.at + to.size());
    emit changed();
    return note;
}

void TypingHistory::dropUndone()
{
    if (done < runs.size()) {
        runs.resize(done);
        emit changed();
    }
}

void TypingHistory::dropOldest()
{
    if (runs.isEmpty())
        return;
    runs.removeFirst();
    // done counts from the front, so it shrinks with the list, but stays 0 when every run was
    // undone.
    done = qMax(0, done - 1);
    emit changed();
}
