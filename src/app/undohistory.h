#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QUndoCommand;
class QUndoStack;
class TypingHistory;

// The user's changes in the order they were made, the tree's commands and the runs of typing
// in the notes alike, so that one undo takes back the last of them whichever it was, and one
// redo does it again. The commands stay on the document's stack and the typing in the editor's
// history; this keeps only the order between them.
class UndoHistory : public QObject
{
    Q_OBJECT
public:
    UndoHistory(QUndoStack* tree, TypingHistory* typing, QObject* parent = nullptr);

    // Ends the editor's open run of typing before an undo or a redo.
    std::function<void()> endTyping = [] {};
    // Undoes the last run of typing or does the next again; false when its note no longer
    // holds what the run left.
    std::function<bool(bool forward)> replayTyping = [](bool) { return false; };

    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < entries.size(); }
    // What the next undo or redo takes back or does again: "remove “Beta”", "typing in “Plans”".
    QString undoText() const;
    QString redoText() const;

    // The tree they belong to went: everything is forgotten.
    void clear();

public slots:
    void undo();
    void redo();

signals:
    void changed();

private:
    enum class Kind { Tree, Typing };
    void treeIndexChanged();
    void append(Kind kind);
    void dropOldest();
    void typingDropped();
    int countBefore(Kind kind, int end) const;
    QString entryText(int entry) const;
    // A change that cannot be followed ends the history there.
    void forgetUpTo(int entry);

    QUndoStack* tree;
    TypingHistory* typing;
    QList<Kind> entries;
    int position = 0;
    // Commands at the bottom of the stack that are no longer in the order.
    int treeOffset = 0;
    const QUndoCommand* lastTop = nullptr;
    bool replaying = false;
};
