/*
 * Keeps a tree in which one note can stand in several places: items own their children, while the
 * note is shared by its items and deleted with the last of them. An announced change tells the
 * listener, alters the children and parent pointers, forgets the planned sums on the way up and
 * closes the announcement. A removal deletes the subtree when the listener has no journal;
 * otherwise it unhooks the items from their notes and hands them over alive. A note's items list
 * holds those in the tree, while holders also counts those taken out.
 */
#include "task.h"

#include "treegeneration.h"
#include "treejournal.h"

#include <QSet>

#include <utility>

void TaskData::setName(const QString& value)
{
    name = value;
    // Round 0 stands for not looked at, so what the last search found in the old title no longer
    // counts.
    searchRound = 0;
    TreeGeneration::textsChanged();
}

void TaskData::setText(const QString& value)
{
    text = value;
    searchRound = 0;
    TreeGeneration::textsChanged();
}

// The time enters the sums above every place of the note, so a note shown in three places has
// three paths to the root to forget.
void TaskData::setTime(double value)
{
    time = value;
    for (Task* item : items)
        item->forgetPlannedSums();
}

void TaskData::setPlannedFlag(Flag flag, bool on)
{
    setFlag(flag, on);
    for (Task* item : items)
        item->forgetPlannedSums();
}

// "a b#1" gives "a_b1". Different texts can give the same name, as "a b" and "a_b" do.
QString folderName(QString text)
{
    return text.replace(' ', '_').remove('*').remove('#');
}

namespace
{

// Moves can place an item of a note below another item of the same note; such an item dies
// with its ancestor and must not be destroyed a second time.
QList<Task*> outermost(const QList<Task*>& items)
{
    // Every ancestor is looked up in the set, not just the parent: of an item and its grandchild
    // only the item stays. The order of the list is kept.
    const QSet<const Task*> set(items.begin(), items.end());
    QList<Task*> result;
    for (Task* item : items) {
        bool inside = false;
        for (const Task* up = item->parent; up && !inside; up = up->parent)
            inside = set.contains(up);
        if (!inside)
            result.append(item);
    }
    return result;
}

} // namespace

// idNumber stays -1, so the item's own id is empty although its note has one. The note is not
// entered in itemsById here.
Task::Task(const QString& title, double time, int cost) : data(new TaskData)
{
    data->name = title;
    data->time = time;
    data->cost = cost;
    data->id = uniqueId(title);
    data->items.append(this);
    data->holders = 1;
    TreeGeneration::structureChanged();
}

// The number is read before the item joins the list, so a note's first item gets 0 and the next 1.
// The parent's children are not touched: the caller inserts the item there, inside its
// announcement if it makes one.
Task::Task(Task* parent, TaskData* note)
    : parent(parent), data(note), idNumber(int(note->items.size()))
{
    note->items.append(this);
    ++note->holders;
    TreeGeneration::structureChanged();
}

Task::~Task()
{
    // Another item may come to the same address; the flattened tree must not take it for this.
    TreeGeneration::structureChanged();
    destroyChildrenUnheard();
    // Does nothing for an item that takeOut() already unhooked, so the same destructor serves
    // items in the tree and items kept out of it.
    data->items.removeOne(this);
    if (parent) {
        parent->forgetPlannedSums();
        parent->children.removeOne(this);
        parent = nullptr;
    }
    // With duplicate ids in a file the table may hold another note under this id.
    if (data->items.isEmpty() && itemsById.value(data->id) == data)
        itemsById.remove(data->id);
    // The count decides, not the items list: an item kept out of the tree still needs its note. A
    // held id is given up only here or in putBack().
    if (--data->holders == 0) {
        if (data->idHeld)
            releaseId(data->id);
        delete data;
    }
}

// A row out of range gives null, which moveChild() and the removals take as nothing to do.
Task* Task::child(int row) const
{
    return row >= 0 && row < children.size() ? children.at(row) : nullptr;
}

// The root answers 0. The hint is checked against the list before use, so changes to the siblings
// need not update it.
int Task::row() const
{
    if (!parent)
        return 0;
    const QList<Task*>& siblings = parent->children;
    if (rowHint < siblings.size() && siblings.at(rowHint) == this)
        return rowHint;
    // The siblings changed since: all of them are numbered at once, so that asking the row of
    // each one after a change costs one pass rather than one search each.
    for (int i = 0; i < siblings.size(); ++i)
        siblings.at(i)->rowHint = i;
    return rowHint < siblings.size() && siblings.at(rowHint) == this ? rowHint : -1;
}

// Goes all the way to the root without stopping at a sum already forgotten. The tree generation
// moves on even when only a time or flag changed.
void Task::forgetPlannedSums()
{
    TreeGeneration::structureChanged();
    for (Task* t = this; t; t = t->parent)
        t->plannedKnown = false;
}

// Refuses a note that is already a child here, one that is this item's or an ancestor's, and one
// with such a note somewhere below it. If X holds B, X cannot go under B: B would then stand below
// itself.
bool Task::refusesChild(const TaskData* note) const
{
    for (const Task* c : children)
        if (c->data == note)
            return true;
    for (const Task* t = this; t; t = t->parent)
        if (t->data == note)
            return true;
    // Below a note without children nothing can stand above this item: the common case of a
    // link, checked without building the set.
    if (note->items.isEmpty() || note->items.first()->children.isEmpty())
        return false;
    // The note's first item stands for what lies below the note, just as addChildUnheard() copies
    // the children from it.
    QSet<const TaskData*> above;
    for (const Task* t = this; t; t = t->parent)
        above.insert(t->data);
    QList<const Task*> pending(note->items.first()->children.begin(),
                               note->items.first()->children.end());
    while (!pending.isEmpty()) {
        const Task* t = pending.takeLast();
        if (above.contains(t->data))
            return true;
        for (const Task* c : t->children)
            pending.append(c);
    }
    return false;
}

// Besides the new item this builds a copy of what the note's first item has below it, each copy a
// further item of the same notes. refusesChild() is asked at each level, so no note repeats on a
// path and the recursion ends.
Task* Task::addChildUnheard(TaskData* note, int row)
{
    auto* item = new Task(this, note);
    if (row < 0 || row > children.size())
        children.append(item);
    else
        children.insert(row, item);
    forgetPlannedSums();
    const Task* first = note->items.first();
    if (first != item)
        for (int i = 0; i < first->children.size(); ++i) {
            TaskData* below = first->children.at(i)->data;
            if (!item->refusesChild(below))
                item->addChildUnheard(below, -1);
        }
    return item;
}

// Places the note under this item alone. A row outside the range, such as -1, appends. A null or
// refused note returns null before anything is announced; otherwise the whole copied subtree is
// announced as one row.
Task* Task::addChild(TaskData* note, int row, TreeListener& listener)
{
    if (!note || refusesChild(note))
        return nullptr;
    const int at = row < 0 || row > children.size() ? int(children.size()) : row;
    listener.beginInsert(this, at, at);
    Task* item = addChildUnheard(note, at);
    listener.endInsert();
    if (TreeJournal* journal = listener.journal())
        journal->added(item);
    return item;
}

// The prototype may be a copy of a note in use, so its items, holder count and held id must not
// come along: with a count too high the note would never be deleted.
TaskData* Task::newNote(TaskData&& prototype)
{
    auto* note = new TaskData(std::move(prototype));
    note->items.clear();
    note->holders = 0;
    note->idHeld = false;
    note->searchRound = 0;
    return note;
}

// The prototype must already have its id, which is the key in the table.
TaskData* Task::addNoteUnderAllItems(TaskData prototype, TreeListener& listener, int row)
{
    TaskData* note = newNote(std::move(prototype));
    // With duplicate ids in a file the later note takes the entry; the earlier stays in the tree.
    itemsById.insert(note->id, note);
    placeNote(note, listener, row);
    return note;
}

TaskData* Task::addNoteOutsideTable(TaskData&& prototype, TreeListener& listener)
{
    TaskData* note = newNote(std::move(prototype));
    placeNote(note, listener, -1);
    return note;
}

void Task::placeNote(TaskData* note, TreeListener& listener, int row)
{
    // The row is fitted to each place on its own: row 5 under a place with three children becomes
    // 3. The first place's item becomes the note's first.
    const QList<Task*> places = data->items;
    for (Task* p : places) {
        const int at = row < 0 || row > p->children.size() ? int(p->children.size()) : row;
        listener.beginInsert(p, at, at);
        auto* item = new Task(p, note);
        p->children.insert(at, item);
        p->forgetPlannedSums();
        listener.endInsert();
        if (TreeJournal* journal = listener.journal())
            journal->added(item);
    }
}

// Places that hold the source item itself are skipped; addChild() refuses those that show its note
// through another item. The result is from the last place tried, null if that one refused.
Task* Task::addLinkUnderAllItems(Task* source, TreeListener& listener)
{
    Task* result = nullptr;
    const QList<Task*> places = data->items;
    for (Task* p : places) {
        if (p->children.contains(source))
            continue;
        result = p->addChild(source->data, -1, listener);
    }
    return result;
}

bool Task::moveChild(int row, Task* destination, int position, TreeListener& listener)
{
    Task* item = child(row);
    if (!item || !destination)
        return false;
    // An item cannot go below itself or its own descendants; the subtree would be cut off from the
    // root.
    for (const Task* up = destination; up; up = up->parent)
        if (up == item)
            return false;
    // The item is left out of the count when it stays under the same parent. With four children,
    // moving row 1 to position 3 gives count 3 and at 3, announced as destination row 4.
    const int count = int(destination->children.size()) - (destination == this ? 1 : 0);
    const int at = qBound(0, position, count);
    if (destination == this && at == row)
        return false;
    // Qt counts the destination before the item leaves its place.
    const int destinationRow = destination == this && at > row ? at + 1 : at;
    // Asked before anything is changed, so a refusal leaves the tree as it was.
    if (!listener.beginMove(this, row, destination, destinationRow))
        return false;
    children.removeAt(row);
    destination->children.insert(at, item);
    item->parent = destination;
    // The old and the new ancestors both have to forget: the one side loses the item's time, the
    // other gains it.
    forgetPlannedSums();
    destination->forgetPlannedSums();
    // A shown row keeps the path to it open, as a search leaves it; otherwise the proxy
    // would map the row below a parent it hides.
    if (item->visible)
        for (Task* up = destination; up && !up->visible; up = up->parent)
            up->visible = true;
    listener.endMove();
    if (TreeJournal* journal = listener.journal())
        journal->moved(item, this, row, destination, at);
    return true;
}

// When this item's note has several places, the child's counterparts must go too, so all items of
// the child's note are given, including those under other notes. The list is a copy and stays
// whole while the items are destroyed.
QList<Task*> Task::itemsRemovedWith(int row) const
{
    Task* c = child(row);
    if (!c)
        return {};
    if (data->items.size() > 1)
        return c->data->items;
    return {c};
}

bool Task::removeChildAt(int row, TreeListener& listener)
{
    if (!child(row))
        return false;
    const QList<Task*> doomed = itemsRemovedWith(row);
    if (doomed.isEmpty())
        return false;
    destroyItems(doomed, listener);
    return true;
}

bool Task::removeChildren(int row, int count, TreeListener& listener)
{
    if (count <= 0 || row < 0 || row + count > children.size())
        return false;
    if (data->items.size() > 1) {
        // The row stays the same, as the next child moves up into it after each removal.
        for (int i = 0; i < count; ++i)
            removeChildAt(row, listener);
        return true;
    }
    listener.beginRemove(this, row, row + count - 1);
    forgetPlannedSums();
    TreeJournal* journal = listener.journal();
    // From the last row to the first, so that each index is still the one announced: row 2 with
    // count 3 announces 2 to 4 and takes 4, 3, 2.
    for (int i = row + count - 1; i >= row; --i) {
        Task* item = children.takeAt(i);
        // Without a parent the destructor leaves the children list alone; the item is already out
        // of it.
        item->parent = nullptr;
        if (journal)
            journal->tookOut(item, this, i, takeOut(item));
        else
            delete item;
    }
    listener.endRemove();
    return true;
}

void Task::destroyItems(const QList<Task*>& items, TreeListener& listener)
{
    const QList<Task*> doomed = outermost(items);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        Task* item = *it;
        if (Task* parent = item->parent) {
            // Asked anew for each item, since the removals before may have shifted its siblings.
            const int row = item->row();
            listener.beginRemove(parent, row, row);
            parent->forgetPlannedSums();
            parent->children.removeAt(row);
            item->parent = nullptr;
            if (TreeJournal* journal = listener.journal())
                journal->tookOut(item, parent, row, takeOut(item));
            else
                delete item;
            listener.endRemove();
        } else {
            delete item;
        }
    }
}

namespace
{

// The items of a subtree, each before its children: the order in which takeOut unhooks them.
QList<Task*> subtreeItems(Task* item)
{
    // The children are stacked in reverse so that the first comes off first: a with children b and
    // c, and d below b, gives a, b, d, c. takeOut() and putBack() pair items and places by this
    // order, so the subtree must keep its shape between them.
    QList<Task*> order;
    QList<Task*> pending{item};
    while (!pending.isEmpty()) {
        Task* t = pending.takeLast();
        order.append(t);
        for (auto it = t->children.rbegin(); it != t->children.rend(); ++it)
            pending.append(*it);
    }
    return order;
}

} // namespace

// Each place is the index at the moment the item leaves. With note items p, q, r and p and q in
// the subtree, both get 0; putBack() inserts q at 0, then p at 0, and has p, q, r again. holders
// is not lowered, so the notes live on.
QList<int> Task::takeOut(Task* item)
{
    TreeGeneration::structureChanged();
    const QList<Task*> order = subtreeItems(item);
    QList<int> places;
    places.reserve(order.size());
    for (Task* t : order) {
        TaskData* note = t->data;
        const int at = int(note->items.indexOf(t));
        places.append(at);
        note->items.removeAt(at);
        // With duplicate ids the entry may belong to another note, which must keep it.
        if (note->items.isEmpty() && itemsById.value(note->id) == note) {
            itemsById.remove(note->id);
            holdId(note->id);
            note->idHeld = true;
        }
    }
    return places;
}

// The row must be valid; it is not checked. The item and its subtree stay alive, without a parent,
// and the listener's journal is not told.
QList<int> Task::takeOutChild(Task* parent, int row, TreeListener& listener)
{
    Task* item = parent->children.at(row);
    listener.beginRemove(parent, row, row);
    parent->forgetPlannedSums();
    parent->children.removeAt(row);
    item->parent = nullptr;
    QList<int> places = takeOut(item);
    listener.endRemove();
    return places;
}

// The places must be those returned when this same item was taken out, and the notes' items must
// stand as they did just after that.
void Task::putBack(Task* item, Task* parent, int row, const QList<int>& places,
                   TreeListener& listener)
{
    const QList<Task*> order = subtreeItems(item);
    listener.beginInsert(parent, row, row);
    parent->children.insert(row, item);
    item->parent = parent;
    // Back in the reverse order of taking out, so that every item finds its place again.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        Task* t = order.at(i);
        TaskData* note = t->data;
        // The first item of the note to come back returns the id to the table; clearing the mark
        // keeps the note's other items from doing it again.
        if (note->idHeld) {
            note->idHeld = false;
            releaseId(note->id);
            itemsById.insert(note->id, note);
        }
        note->items.insert(places.at(i), t);
        // The note's values may have changed while the item was out, unseen by its sums.
        t->plannedKnown = false;
    }
    parent->forgetPlannedSums();
    if (item->visible)
        for (Task* up = parent; up && !up->visible; up = up->parent)
            up->visible = true;
    listener.endInsert();
}

// The sums are forgotten once for all children. Each child loses its parent before it is deleted,
// so its destructor does not reach back into this list or walk up again.
void Task::destroyChildrenUnheard()
{
    if (!children.isEmpty())
        forgetPlannedSums();
    while (!children.isEmpty()) {
        Task* last = children.takeLast();
        last->parent = nullptr;
        delete last;
    }
}

void Task::refreshId()
{
    // The id follows the note's; an item without one gets one.
    if (idNumber < 0)
        idNumber = int(data->items.size());
}

// Note id "n5" and number 2 give "n5#2".
QString Task::id() const
{
    return idNumber < 0 ? QString() : data->id + "#" + QString::number(idNumber);
}

bool Task::hasId(QStringView id) const
{
    if (idNumber < 0)
        return id.isEmpty();
    // The number is made only for an id that starts as this one's.
    const qsizetype mark = data->id.size();
    // The length is checked first so that the look at the mark stays inside the text. The number
    // must be written plainly: "n5#02" is not "n5#2".
    return id.size() > mark + 1 && id.at(mark) == '#' && id.startsWith(data->id) &&
           id.mid(mark + 1) == QString::number(idNumber);
}

bool Task::anyChanged() const
{
    if (data->changed)
        return true;
    for (const Task* c : children)
        if (c->anyChanged())
            return true;
    return false;
}

// The mark belongs to the note, so it also goes for the note's items elsewhere in the tree.
void Task::clearChanged()
{
    data->changed = false;
    for (Task* c : children)
        c->clearChanged();
}

namespace
{

void collectNoteIds(const Task* item, QSet<const TaskData*>& seen, QStringList& ids)
{
    // A note met before is passed over with everything below it, taking its items to have the same
    // children.
    if (seen.contains(item->data))
        return;
    seen.insert(item->data);
    ids.append(item->data->id);
    for (const Task* c : item->children)
        collectNoteIds(c, seen, ids);
}

} // namespace

QStringList noteIdsAtOrBelow(const QList<Task*>& items)
{
    // One set serves all the items given, so a note found below two of them is listed once, at its
    // first place.
    QSet<const TaskData*> seen;
    QStringList ids;
    for (const Task* item : items)
        collectNoteIds(item, seen, ids);
    return ids;
}
