#pragma once

#include <QModelIndex>
#include <QObject>
#include <QUndoStack>

#include <functional>
#include <memory>

class Task;
class TaskModel;
class TreeCommand;

// The history of the tree's commands, for undo and redo. A change of the tree runs as one
// TreeCommand: the model records what the change does as it happens, and an undo or a redo
// replays that record (with the image folders that went with removed notes) rather than
// working the change out again. It owns the undo stack and holds the commands that can have
// something to tell the user; the tree and its model belong to the document.
class TreeHistory : public QObject
{
    Q_OBJECT
public:
    TreeHistory(Task* root, TaskModel* model, QObject* parent = nullptr);

    QUndoStack* stack() { return &undoStack; }
    const QUndoStack* stack() const { return &undoStack; }

    // Stores what the user typed into the tree before a replay changes it.
    std::function<void()> storeEditor = [] {};
    // Ends the run of typing before a command changes the tree.
    std::function<void()> endTyping = [] {};

    // Runs a change of the tree as one command of the history, named by the text: what it
    // does is recorded as it happens, so that undo restores exactly that. Nothing enters the
    // history when the tree did not change; a change made inside another command is part of it.
    void run(const QString& text, const std::function<void()>& change);

    void removeTask(const QModelIndex& index);
    // Tells why when linking the source below the parent would grow the tree too far.
    bool linkRefused(const QModelIndex& parent, const QModelIndex& source);
    QModelIndex moveTaskRight(const QModelIndex& index);
    // Forgets every command: the tree they were made on is going.
    void clear();

signals:
    void cleared();
    // An undo or a redo changed the tree; the item, if any, is where it did.
    void replayed(const Task* place);
    // The tree has something to save.
    void saveAvailable(bool available);

private:
    friend class TreeCommand;
    std::unique_ptr<TreeCommand> record(const QString& text, const std::function<void()>& change);
    void replay(TreeCommand& command, bool forward);

    Task* root;
    TaskModel* model;
    QUndoStack undoStack;
};
