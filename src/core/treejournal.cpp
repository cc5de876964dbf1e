/*
 * Records the steps of one command on the tree and plays them backwards or forwards. Each
 * recording method appends a Step with positions as they were at that moment, so undo must run
 * from the last step to the first and redo from the first to the last. The done flag says which
 * state the tree is in, makes a repeated undo or redo do nothing, and decides which items the
 * destructor deletes.
 */
#include "treejournal.h"

#include "task.h"

#include <QSet>

#include <utility>

TreeJournal::~TreeJournal()
{
    // Done, the journal holds what its removals took out; undone, what its insertions made.
    const Kind held = done ? Kind::TakeOut : Kind::Add;
    for (const Step& step : steps)
        if (step.kind == held)
            delete step.item;
}

// The item must already stand under its parent, as the parent and row are read from it here.
void TreeJournal::added(Task* item)
{
    Step step;
    step.kind = Kind::Add;
    step.item = item;
    step.parent = item->parent;
    step.row = item->row();
    steps.push_back(std::move(step));
}

void TreeJournal::tookOut(Task* item, Task* parent, int row, QList<int> places)
{
    Step step;
    step.kind = Kind::TakeOut;
    step.item = item;
    step.parent = parent;
    step.row = row;
    step.places = std::move(places);
    steps.push_back(std::move(step));
}

void TreeJournal::moved(Task* item, Task* from, int fromRow, Task* to, int toRow)
{
    Step step;
    step.kind = Kind::Move;
    step.item = item;
    step.parent = from;
    step.row = fromRow;
    step.to = to;
    step.toRow = toRow;
    steps.push_back(std::move(step));
}

void TreeJournal::valueChanged(TaskData* note, Value which, double before, double after)
{
    Step step;
    step.kind = Kind::SetValue;
    step.note = note;
    step.which = which;
    step.before = before;
    step.after = after;
    steps.push_back(std::move(step));
}

// Flags travel as doubles, with anything but 0 meaning set; a cost loses its fraction.
void TreeJournal::apply(TaskData* note, Value which, double value)
{
    switch (which) {
    case Value::PlannedTime:
        note->setTime(value);
        break;
    case Value::Cost:
        note->cost = int(value);
        break;
    case Value::Done:
        note->setPlannedFlag(TaskData::DoneFlag, value != 0);
        break;
    case Value::Counted:
        note->setPlannedFlag(TaskData::CountedFlag, value != 0);
        break;
    }
}

void TreeJournal::undo(TreeListener& listener)
{
    if (!done)
        return;
    // If X was added at row 0 and then Y at row 0, X now stands at row 1. Taking Y out first
    // brings X back to its recorded row.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        undoStep(*it, listener);
    done = false;
}

void TreeJournal::redo(TreeListener& listener)
{
    if (done)
        return;
    for (Step& step : steps)
        redoStep(step, listener);
    done = true;
}

void TreeJournal::undoStep(Step& step, TreeListener& listener)
{
    switch (step.kind) {
    case Kind::Add:
        Q_ASSERT(step.parent->child(step.row) == step.item);
        // Taking the item out yields its places in the notes' lists, which are stored here for the
        // putBack in redoStep.
        step.places = Task::takeOutChild(step.parent, step.row, listener);
        break;
    case Kind::TakeOut:
        Task::putBack(step.item, step.parent, step.row, step.places, listener);
        break;
    case Kind::Move:
        // With B of A B C D moved from row 1 to row 3, the children read A C D B; undo takes row 3
        // and puts it back at row 1.
        step.to->moveChild(step.toRow, step.parent, step.row, listener);
        break;
    case Kind::SetValue:
        apply(step.note, step.which, step.before);
        listener.noteValuesChanged(step.note);
        break;
    }
}

void TreeJournal::redoStep(Step& step, TreeListener& listener)
{
    switch (step.kind) {
    case Kind::Add:
        Task::putBack(step.item, step.parent, step.row, step.places, listener);
        break;
    case Kind::TakeOut:
        // Every later step was undone before: the item is where the command found it.
        Q_ASSERT(step.parent->child(step.row) == step.item);
        step.places = Task::takeOutChild(step.parent, step.row, listener);
        break;
    case Kind::Move:
        step.parent->moveChild(step.row, step.to, step.toRow, listener);
        break;
    case Kind::SetValue:
        apply(step.note, step.which, step.after);
        listener.noteValuesChanged(step.note);
        break;
    }
}

namespace
{

// The root counts as below itself. A chain of parents that ends in null without meeting the root
// lies outside this tree.
bool standsBelow(const Task* item, const Task* root)
{
    while (item && item != root)
        item = item->parent;
    return item == root;
}

} // namespace

QList<Task*> TreeJournal::places(const Task* root) const
{
    QList<Task*> result;
    QSet<const Task*> seen;
    for (const Step& step : steps) {
        Task* place = nullptr;
        // The first item in the note's list stands for the note; a note with no items gives null
        // and is skipped below.
        if (step.kind == Kind::SetValue)
            place = step.note->items.value(0);
        else if (step.item->parent)
            place = step.item;
        else
            place = step.parent;
        // The root is no place the user sees; an item inside a branch that a later step took
        // out is none either.
        if (place && place != root && !seen.contains(place) && standsBelow(place, root)) {
            seen.insert(place);
            result.append(place);
        }
    }
    return result;
}
