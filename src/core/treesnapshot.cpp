#include "treesnapshot.h"

#include "idtable.h"
#include "memoryhints.h"
#include "task.h"
#include "treegeneration.h"

#include <QHash>

namespace
{

// Whether the two strings share their data: a string whose data another one shares cannot be
// changed in place, so sharing means the same text.
bool shares(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

NoteValues::NoteValues(const TaskData* note)
    : name(note->name), view(note->view), id(note->id), text(note->text), time(note->time),
      cost(note->cost), flags(note->flags)
{
}

TreeSnapshot snapshotOf(const Task* root, TreeSnapshot& last)
{
    if (last.root == root && last.structure == TreeGeneration::structure() && !last.items.empty()) {
        TreeSnapshot snapshot = std::move(last);
        last = TreeSnapshot();
        snapshot.refresh();
        return snapshot;
    }
    TreeSnapshot snapshot;
    snapshot.walk(root);
    return snapshot;
}

TreeSnapshot snapshotOf(const Task* root, std::vector<const Task*>& itemsTaken)
{
    TreeSnapshot snapshot;
    snapshot.walk(root, &itemsTaken);
    return snapshot;
}

// The walk goes level by level, so that the items to come are known a good way ahead and can
// be asked for from memory before they are needed: the walk is mostly waiting for memory.
void TreeSnapshot::walk(const Task* top, std::vector<const Task*>* itemsTaken)
{
    root = top;
    structure = TreeGeneration::structure();
    // The items in the order of the walk; each note's walk mark leads to its place in
    // noteObjects.
    std::vector<const Task*> order{top};
    std::vector<const Task*> firstItemOf;
    const size_t expected = size_t(itemsById.size()) + 1;
    order.reserve(expected + expected / 4);
    items.reserve(expected + expected / 4);
    notes.reserve(expected);
    firstItems.reserve(expected);
    noteObjects.reserve(expected);
    firstItemOf.reserve(expected);
    items.push_back({0, -1, 0, 0});

    constexpr size_t itemAhead = 48;
    constexpr size_t noteAhead = 24;
    constexpr size_t textAhead = 12;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + itemAhead < order.size())
            prefetch(order[i + itemAhead]);
        if (i + noteAhead < order.size()) {
            prefetch(order[i + noteAhead]->data);
            prefetch(order[i + noteAhead]->children.constData());
        }
        if (i + textAhead < order.size()) {
            const TaskData* ahead = order[i + textAhead]->data;
            prefetch(ahead->items.constData());
            prefetch(ahead->name.constData());
            prefetch(ahead->id.constData());
            prefetch(ahead->text.constData());
        }
        const Task* item = order[i];
        const TaskData* note = item->data;
        int n = note->walkMark - 1;
        if (n < 0 || size_t(n) >= noteObjects.size() || noteObjects[size_t(n)] != note) {
            n = int(noteObjects.size());
            note->walkMark = n + 1;
            noteObjects.push_back(note);
            firstItemOf.push_back(note->items.isEmpty() ? item : note->items.first());
            notes.emplace_back(note);
            firstItems.push_back(-1);
            if (note->changed) {
                anyChanged = true;
                changedNotes.push_back(n);
            }
        }
        if (firstItemOf[size_t(n)] == item)
            firstItems[size_t(n)] = int(i);
        Item& entry = items[i];
        entry.note = n;
        entry.firstChild = int(order.size());
        entry.childCount = int(item->children.size());
        for (const Task* child : item->children) {
            order.push_back(child);
            items.push_back({0, int(i), 0, 0});
        }
    }
    if (itemsTaken)
        *itemsTaken = std::move(order);
}

// The items are those of the last snapshot: the notes are the same objects in the same places,
// and only their values are looked at again.
void TreeSnapshot::refresh()
{
    anyChanged = false;
    changedNotes.clear();
    constexpr size_t noteAhead = 16;
    for (size_t n = 0; n < noteObjects.size(); ++n) {
        if (n + noteAhead < noteObjects.size())
            prefetch(noteObjects[n + noteAhead]);
        const TaskData* note = noteObjects[n];
        NoteValues& values = notes[n];
        if (!shares(values.name, note->name) || !shares(values.view, note->view) ||
            !shares(values.id, note->id) || !shares(values.text, note->text) ||
            values.time != note->time || values.cost != note->cost || values.flags != note->flags)
            values = NoteValues(note);
        if (note->changed) {
            anyChanged = true;
            changedNotes.push_back(int(n));
        }
    }
}

QList<TaskData*> TreeSnapshot::savedChanges(const Task* top) const
{
    QList<TaskData*> saved;
    QHash<const TaskData*, int> unmatched;
    for (const int n : changedNotes) {
        const TaskData* object = noteObjects[size_t(n)];
        TaskData* note = itemsById.value(notes[size_t(n)].id);
        if (note == object) {
            if (note->changed && notes[size_t(n)].sameAs(note))
                saved.append(note);
        } else if (object != top->data) {
            unmatched.insert(object, n);
        }
    }
    if (unmatched.isEmpty())
        return saved;
    // A note that the id table does not lead to (renamed, taken out, or one of two notes that a
    // file gave the same id) is looked for in the tree, by its identity.
    QList<const Task*> pending{top};
    while (!pending.isEmpty() && !unmatched.isEmpty()) {
        const Task* item = pending.takeLast();
        if (const auto found = unmatched.constFind(item->data); found != unmatched.cend()) {
            if (item->data->changed && notes[size_t(*found)].sameAs(item->data))
                saved.append(item->data);
            unmatched.erase(found);
        }
        for (const Task* child : item->children)
            pending.append(child);
    }
    return saved;
}
