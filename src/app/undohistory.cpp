/*
 * Keeps entries, a list of kinds, with position as the border between what is done and what is
 * undone. An entry holds no pointer to its change: counting the entries of its kind before it
 * gives its place in the typing history or, with treeOffset added, on the stack. Signals of both
 * histories add and remove entries, while undo() and redo() replay one and move position. Whatever
 * drops an entry has to keep these counts in step.
 */
#include "undohistory.h"

#include "typinghistory.h"

#include <QUndoStack>

#include <algorithm>

namespace
{

// As far back as the tree's own history goes.
constexpr int historyLength = 500;

// A title of 45 characters becomes its first 39 and the ellipsis, 40 in all.
QString quotedTitle(const QString& title)
{
    return "“" + (title.size() > 40 ? title.left(39) + "…" : title) + "”";
}

} // namespace

UndoHistory::UndoHistory(QUndoStack* tree, TypingHistory* typing, QObject* parent)
    : QObject(parent), tree(tree), typing(typing)
{
    connect(tree, &QUndoStack::indexChanged, this, &UndoHistory::treeIndexChanged);
    connect(typing, &TypingHistory::opened, this, [this] { append(Kind::Typing); });
    connect(typing, &TypingHistory::dropped, this, &UndoHistory::typingDropped);
    connect(typing, &TypingHistory::changed, this, &UndoHistory::changed);
    lastTop = tree->index() > 0 ? tree->command(tree->index() - 1) : nullptr;
    // Commands done before this object existed stay out of reach: with 3 on the stack, the first
    // new one is command(3).
    treeOffset = tree->index();
}

void UndoHistory::clear()
{
    entries.clear();
    position = 0;
    treeOffset = 0;
    lastTop = nullptr;
    typing->clear();
    emit changed();
}

void UndoHistory::treeIndexChanged()
{
    // The index also moves when undo() or redo() below replays a command; that must not count as a
    // new one.
    if (replaying)
        return;
    if (tree->count() == 0) {
        clear();
        return;
    }
    const QUndoCommand* top = tree->index() > 0 ? tree->command(tree->index() - 1) : nullptr;
    // A command done: the stack's top is new. (An undo or redo comes only from here.)
    if (top && top != lastTop && tree->index() == tree->count())
        append(Kind::Tree);
    lastTop = top;
    emit changed();
}

void UndoHistory::append(Kind kind)
{
    // What was undone cannot be done again once something new is done.
    entries.resize(position);
    // A new command makes undone typing unreachable, so the typing history has to forget it too,
    // or its numbering would no longer match.
    if (kind == Kind::Tree)
        typing->dropUndone();
    entries.append(kind);
    position = int(entries.size());
    // With offset 0, three Tree entries and a stack index of 2, one command is lost: the oldest
    // entries go up to and including the first Tree one. Commands already below the offset are
    // used up first.
    if (kind == Kind::Tree) {
        // The stack lets its oldest commands go beyond its length; so does the order.
        int lost = treeOffset + countBefore(Kind::Tree, position) - tree->index();
        for (; lost > 0 && treeOffset > 0; --lost)
            --treeOffset;
        while (lost > 0 && !entries.isEmpty()) {
            if (entries.first() == Kind::Tree) {
                --lost;
                --treeOffset; // gone from the stack as well
            }
            dropOldest();
        }
    }
    while (entries.size() > historyLength * 2)
        dropOldest();
    emit changed();
}

void UndoHistory::dropOldest()
{
    if (entries.takeFirst() == Kind::Typing)
        typing->dropOldest();
    else
        ++treeOffset; // the stack keeps it, out of reach
    --position;
}

// Removing an entry before position shifts the border down by one; one after it leaves position
// alone.
void UndoHistory::typingDropped()
{
    // The open run is the last run of typing in the order.
    for (int entry = int(entries.size()) - 1; entry >= 0; --entry) {
        if (entries.at(entry) != Kind::Typing)
            continue;
        entries.removeAt(entry);
        if (entry < position)
            --position;
        break;
    }
    emit changed();
}

int UndoHistory::countBefore(Kind kind, int end) const
{
    return int(std::count(entries.cbegin(), entries.cbegin() + end, kind));
}

QString UndoHistory::entryText(int entry) const
{
    if (entries.at(entry) == Kind::Tree) {
        // For the entries Tree, Typing, Tree and an offset of 2, entry 2 is command(2 + 1).
        const QUndoCommand* command = tree->command(treeOffset + countBefore(Kind::Tree, entry));
        return command ? command->text() : QString();
    }
    return tr("typing in %1").arg(quotedTitle(typing->title(countBefore(Kind::Typing, entry))));
}

QString UndoHistory::undoText() const
{
    return canUndo() ? entryText(position - 1) : QString();
}

QString UndoHistory::redoText() const
{
    return canRedo() ? entryText(position) : QString();
}

void UndoHistory::undo()
{
    // Comes before canUndo(), since ending the run may change the entries.
    endTyping();
    if (!canUndo())
        return;
    const int entry = position - 1;
    bool undone = false;
    replaying = true;
    if (entries.at(entry) == Kind::Typing) {
        undone = replayTyping(false);
    } else if (tree->index() == treeOffset + countBefore(Kind::Tree, position)) {
        tree->undo();
        undone = true;
    }
    replaying = false;
    lastTop = tree->index() > 0 ? tree->command(tree->index() - 1) : nullptr;
    if (undone)
        --position;
    else
        forgetUpTo(entry);
    emit changed();
}

void UndoHistory::redo()
{
    endTyping();
    if (!canRedo())
        return;
    const int entry = position;
    bool redone = false;
    replaying = true;
    if (entries.at(entry) == Kind::Typing) {
        redone = replayTyping(true);
    } else if (tree->index() == treeOffset + countBefore(Kind::Tree, position) && tree->canRedo()) {
        tree->redo();
        redone = true;
    }
    replaying = false;
    lastTop = tree->index() > 0 ? tree->command(tree->index() - 1) : nullptr;
    if (redone) {
        ++position;
    } else {
        // Nothing after it can be done again either.
        entries.resize(entry);
        typing->dropUndone();
    }
    emit changed();
}

void UndoHistory::forgetUpTo(int entry)
{
    // Drops entry + 1 entries: for 2, those numbered 2, 1 and 0. What lies after them stays for
    // redo.
    while (entry-- >= 0 && !entries.isEmpty())
        dropOldest();
}
