#pragma once

#include <QList>

#include <vector>

class Task;
class TaskData;
class TreeListener;

// What one command did to the tree, step by step, so that it can be undone and done again
// exactly: the same items come back to the same places, with the same ids. What the command
// took out is kept here, outside the tree, rather than destroyed, and so is what an undo took
// back out; the journal destroys it when it goes itself.
class TreeJournal
{
public:
    enum class Value { PlannedTime, Cost, Done, Counted };

    TreeJournal() = default;
    ~TreeJournal();
    TreeJournal(const TreeJournal&) = delete;
    TreeJournal& operator=(const TreeJournal&) = delete;

    // Recorded by the tree's operations as they happen.
    void added(Task* item);
    void tookOut(Task* item, Task* parent, int row, QList<int> places);
    void moved(Task* item, Task* from, int fromRow, Task* to, int toRow);
    void valueChanged(TaskData* note, Value which, double before, double after);

    bool isEmpty() const { return steps.empty(); }
    void undo(TreeListener& listener);
    void redo(TreeListener& listener);

    // The items of the tree below this root where the steps took place, as it stands now, each
    // once and the first step's first: an item itself where it stands in the tree, else its
    // parent.
    QList<Task*> places(const Task* root) const;

    // Writes a note's value as a command and its undo do.
    static void apply(TaskData* note, Value which, double value);

private:
    enum class Kind { Add, TakeOut, Move, SetValue };
    struct Step {
        Kind kind = Kind::Add;
        Task* item = nullptr;
        Task* parent = nullptr; // Move: where the item came from
        int row = 0;
        Task* to = nullptr; // Move: where it went, at toRow once it had left its place
        int toRow = 0;
        QList<int> places; // Add, TakeOut: where its items stood in their notes' lists
        TaskData* note = nullptr;
        Value which = Value::PlannedTime;
        double before = 0;
        double after = 0;
    };
    void undoStep(Step& step, TreeListener& listener);
    void redoStep(Step& step, TreeListener& listener);

    std::vector<Step> steps;
    bool done = true;
};
