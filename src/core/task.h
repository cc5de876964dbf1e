#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class Task;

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
    QList<Task*> items; // not owned; the first entry is the note's first item

    bool hasFlag(Flag flag) const { return flags & flag; }
    void setFlag(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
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
    QString id;

    Task* child(int row) const;
    int childCount() const { return children.size(); }
    int row() const;

    // Called around each row that an operation adds or takes away, so that a model can
    // announce it under its own parent.
    struct Hooks {
        std::function<void(Task* parent, int row)> aboutToInsert;
        std::function<void()> inserted;
        std::function<void(Task* item)> aboutToDestroy;
        std::function<void()> destroyed;
    };

    // Whether addChild would refuse the note here: a second child of it, or a cycle.
    bool refusesChild(const TaskData* note) const;
    Task* addChild(TaskData* note, int row);
    TaskData* addNoteUnderAllItems(const TaskData& prototype);
    Task* addLinkUnderAllItems(Task* source, const Hooks& hooks = {});

    // The items that removeChildAt(row) destroys: the child alone, or every item of its note
    // when this item's note stands in several places. Empty when the row is out of range.
    QList<Task*> itemsRemovedWith(int row) const;
    bool removeChildAt(int row, const Hooks& hooks = {});
    // Destroys the items with their subtrees, last first; an item inside another one of the
    // list goes with that one.
    static void destroyItems(const QList<Task*>& items, const Hooks& hooks = {});

    void refreshId();
    bool anyChanged() const;
    void clearChanged();

    bool search(const QString& text);
    bool clearSearch();

private:
    Task(Task* parent, TaskData* note);
};

// The table of notes by note id, process-wide. Does not own its notes.
extern QMap<QString, TaskData*> itemsById;
// True only while the remove command runs; only then may image folders be removed.
extern bool removingFlag;
void resetTaskGlobals();

QString uniqueId(QString text);
void changeNoteId(const QString& oldId, const QString& newId);

// The name of a note's image folder below img_dir.
QString folderName(QString text);
