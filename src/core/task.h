#pragma once

#include <QList>
#include <QString>

#include "idtable.h"

class Task;
class TreeJournal;
class TreeListener;

// One note: the content shared by every item that shows it.
class TaskData
{
public:
    enum Flag : quint8 {
        TaskFlag = 0x01,
        DoneFlag = 0x02,
        CountedFlag = 0x04,
        PassFlag = 0x10,
        ReadOnlyFlag = 0x20,
        MonospaceFlag = 0x40,
        TitleLockedFlag = 0x80,
    };
    static constexpr quint8 DefaultFlags = TaskFlag | CountedFlag;

    QString name;
    double time = 0;
    int cost = 0;
    quint8 flags = DefaultFlags;
    bool visited = false;
    bool changed = false;
    QString view;
    QString text;
    QString id;
    int cursorPosition = 0;
    // A mark of the reader's or the writer's own while it walks the whole tree: where the
    // reader keeps what it knows of the note's links, where the writer's snapshot holds the
    // note. Left behind afterwards, so whoever sets it checks it before trusting it.
    mutable int walkMark = 0;
    QList<Task*> items; // not owned; the first entry is the note's first item
    // Every item of the note, in the tree or kept out of it by the history: the note lives
    // while one does.
    int holders = 0;
    // Taken out of the id table by a command that may bring the note back; its id is held.
    bool idHeld = false;

    // The search round that last looked at this note, whether the note matched then, and
    // whether it held the words wanted (an excluded word may still have hidden it). A search
    // that asks for more than the previous one passes over the notes that lacked its words, so
    // every change of the title or text goes through setName or setText, which forget this.
    quint32 searchRound = 0;
    bool searchHit = false;
    bool searchWanted = false;

    bool hasFlag(Flag flag) const { return flags & flag; }
    void setFlag(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    void setName(const QString& value);
    void setText(const QString& value);
    // The planned time, the done and the counted flag enter the planned sums of every item
    // above an item of the note.
    void setTime(double value);
    void setPlannedFlag(Flag flag, bool on);
};

// One place in the tree where a note is shown. Owns its children.
class Task
{
public:
    // Makes a new note with a single item: used for the root.
    Task(const QString& title, double time, int cost);
    ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    bool visible = true;
    Task* parent = nullptr;
    TaskData* data = nullptr;
    QList<Task*> children;

    // The item's id: the note's id, "#" and how many items the note had when this one was
    // made; empty for the root. Made when asked for, as a tree holds many items.
    QString id() const;
    bool hasId(QStringView id) const;

    Task* child(int row) const;
    int childCount() const { return children.size(); }
    // The position in the parent's children, -1 when the item is not among them.
    int row() const;

    // The sum of the planned times below this item, kept until something below changes.
    bool plannedKnown = false;
    double plannedTotal = 0;
    // Forgets the planned sums of this item and of every item above it.
    void forgetPlannedSums();

    // Every change of the tree's structure goes through these operations and is told to the
    // listener, so that a model announces each row it adds, moves or takes away.
    bool refusesChild(const TaskData* note) const;
    Task* addChild(TaskData* note, int row, TreeListener& listener);
    // Enters the new note in the table of items by id.
    TaskData* addNoteUnderAllItems(TaskData prototype, TreeListener& listener, int row = -1);
    // The same without the table, for a reader that enters all the notes of a file at once.
    TaskData* addNoteOutsideTable(TaskData&& prototype, TreeListener& listener);
    Task* addLinkUnderAllItems(Task* source, TreeListener& listener);
    // Moves the child at the row below the destination, to the position it has there once
    // the child has left its place; false when nothing moves.
    bool moveChild(int row, Task* destination, int position, TreeListener& listener);

    // The items that removeChildAt(row) destroys: the child alone, or every item of its note
    // when this item's note stands in several places. Empty when the row is out of range.
    QList<Task*> itemsRemovedWith(int row) const;
    bool removeChildAt(int row, TreeListener& listener);
    // Removes count children from the row on; under a note that stands in one place as one
    // announced range.
    bool removeChildren(int row, int count, TreeListener& listener);
    // Destroys the items with their subtrees, last first; an item inside another one of the
    // list goes with that one.
    static void destroyItems(const QList<Task*>& items, TreeListener& listener);
    // Destroys every child without telling anyone: for a model that resets as a whole.
    void destroyChildrenUnheard();

    // A command's history keeps what it takes out rather than destroying it. takeOutChild
    // takes the child at the row out with its subtree, announced: each item leaves its note's
    // items, and a note left with none leaves the id table with its id held. The positions
    // returned put every item back at its place in its note's items, the first item first.
    static QList<int> takeOutChild(Task* parent, int row, TreeListener& listener);
    // Puts an item taken out back at the row under the parent, announced.
    static void putBack(Task* item, Task* parent, int row, const QList<int>& places,
                        TreeListener& listener);

    void refreshId();
    bool anyChanged() const;
    void clearChanged();

    // Shows the items below this one whose note matches the search text (see SearchQuery),
    // and the items above them; hides the others.
    // Looks at every item afresh: typing goes through the model's SearchEngine, which narrows.
    bool search(const QString& text);
    // Shows every item below this one.
    bool clearSearch();

private:
    Task(Task* parent, TaskData* note);
    Task* addChildUnheard(TaskData* note, int row);
    static TaskData* newNote(TaskData&& prototype);
    // Unhooks an item, already off its parent, with its subtree from the notes.
    static QList<int> takeOut(Task* item);
    void placeNote(TaskData* note, TreeListener& listener, int row);

    // Where row() found the item last; the siblings are numbered anew when it is out of date.
    mutable int rowHint = 0;
    // The number in the item's id, -1 while it has none.
    int idNumber = -1;
};

// Told of every change of the tree's structure, around the change, so that a model can keep
// its views in step. Rows are positions in the parent's children.
class TreeListener
{
public:
    virtual void beginInsert(Task* parent, int first, int last) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(Task* parent, int first, int last) = 0;
    virtual void endRemove() = 0;
    // The destination row is counted before the item leaves its place; false refuses the move.
    virtual bool beginMove(Task* from, int row, Task* to, int destinationRow) = 0;
    virtual void endMove() = 0;
    // Where the changes are recorded for undo, when they are.
    virtual TreeJournal* journal() { return nullptr; }
    // A note's planned value, cost or a flag changed back or again.
    virtual void noteValuesChanged(TaskData*) {}

protected:
    ~TreeListener() = default;
};

// The ids of the notes of these items and of every item below them, each once: the notes
// that removing the items may take out of the tree.
QStringList noteIdsAtOrBelow(const QList<Task*>& items);

// The name of a note's image folder below img_dir.
QString folderName(QString text);
