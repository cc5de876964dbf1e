#pragma once

#include "task.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstring>
#include <vector>

// Whether two texts are the same, compared as bytes: quicker than the general comparison of
// strings, where most texts compared are the same or share their data.
inline bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
}

// What the database file holds of one note: the writer's snapshot and the merge's trees hold
// their notes so.
struct NoteValues {
    QString name;
    QString view;
    QString id;
    QString text;
    double time = 0;
    int cost = 0;
    quint8 flags = TaskData::DefaultFlags;

    NoteValues() = default;
    explicit NoteValues(const TaskData* note);
    // The note's values are these still.
    bool sameAs(const TaskData* note) const { return *this == NoteValues(note); }

    bool operator==(const NoteValues& other) const
    {
        return sameText(id, other.id) && sameText(name, other.name) && sameText(text, other.text) &&
               sameText(view, other.view) && time == other.time && cost == other.cost &&
               flags == other.flags;
    }
    bool operator!=(const NoteValues& other) const { return !(*this == other); }
};

// The tree as it stood at one moment: its items and its notes' values, and nothing more. Taking
// it copies no text (the notes' texts are shared with the tree) and plans and prints nothing,
// so that it is quick on the thread that owns the tree; another thread can print it while the
// tree changes, as it follows no pointer into the tree.
class TreeSnapshot
{
public:
    struct Item {
        // The item's note in notes.
        int note = 0;
        int parent = -1;
        // The item's children stand together in items, in their order.
        int firstChild = 0;
        int childCount = 0;
    };

    // Level by level, the root's item and note first.
    std::vector<Item> items;
    std::vector<NoteValues> notes;
    // Each note's first item, where the note is written in full unless the walk of the written
    // tree cannot reach it there.
    std::vector<int> firstItems;
    // Whether any note held unsaved changes.
    bool anyChanged = false;

    // The notes of the root's tree that held unsaved changes when the snapshot was taken and
    // still hold the values taken then: once those values are on disk, these notes have
    // nothing left to save.
    QList<TaskData*> savedChanges(const Task* root) const;
    // The notes, by their place in notes, that held unsaved changes.
    const std::vector<int>& changedNoteIndexes() const { return changedNotes; }

    // The database file's bytes. The expected size saves the buffer from growing on the way.
    QByteArray print(qsizetype expectedSize = 0) const;

private:
    friend TreeSnapshot snapshotOf(const Task* root, TreeSnapshot& last);
    friend TreeSnapshot snapshotOf(const Task* root, std::vector<const Task*>& itemsTaken);
    void walk(const Task* root, std::vector<const Task*>* itemsTaken = nullptr);
    void refresh();

    // The tree and its count of changes of structure when the items were taken: while they
    // stay, the next snapshot takes the items over and looks at the notes alone.
    const Task* root = nullptr;
    quint64 structure = 0;
    // Each note's object, which only the thread that owns the tree may follow, and only while
    // the structure stays.
    std::vector<const TaskData*> noteObjects;
    // The notes, by their place in notes, that held unsaved changes.
    std::vector<int> changedNotes;
};

// Takes a snapshot of the tree. While the tree's items are those of the last snapshot, that
// one is taken over: only the notes whose values changed since are taken again, and the last
// snapshot is left empty. Otherwise the last one is left as it was, to be let go of where its
// many shares of texts cost nobody's time.
TreeSnapshot snapshotOf(const Task* root, TreeSnapshot& last);
inline TreeSnapshot snapshotOf(const Task* root)
{
    TreeSnapshot none;
    return snapshotOf(root, none);
}
// The same, with the tree's item that each of the snapshot's items stands for, for a reader of
// the tree on its own thread.
TreeSnapshot snapshotOf(const Task* root, std::vector<const Task*>& itemsTaken);
