#pragma once

#include "filestamp.h"
#include "outcome.h"
#include "searchengine.h"
#include "task.h"

#include <QAbstractItemModel>
#include <QSet>

#include <functional>

class Report;
class TreeJournal;

// What readXml tells: whether the tree was read and, whether or not, the file's stamp taken
// before the read, for the caller to record as the database file's.
struct TreeRead : Outcome {
    FileStamp stamp;
};

// The item model over the Task tree. Does not own the tree.
class TaskModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TaskModel(Task* root, QObject* parent = nullptr);
    ~TaskModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Dragging an item moves it; with Ctrl it puts a clone of its note there (treedrops.cpp).
    // The data names one item by its item id.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Runs the move or the clone as one command (runCommand) and tells dropped.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    // The item that the data names, or null.
    Task* droppedItem(const QMimeData* data) const;
    // Whether the item, or a clone of its note, may go below the parent: refused where the
    // tree commands refuse (into itself or below itself, a second place of a note under one
    // parent, a first place below a clone, a clone at the top level or past the tree's bounds).
    bool takesDrop(const Task* item, const Task* parent, bool clone) const;

    Task* taskFromIndex(const QModelIndex& index) const;
    // The index of column 0 of an item; invalid for the root.
    QModelIndex indexOfTask(const Task* task) const;
    // Destroys the item at the index with its subtree, announced, and no other item of its
    // note, even where the parent's note stands in several places.
    void removeItemOnly(const QModelIndex& index);

    // Empties the tree and reads the file at the path into it, as one reset of the model: the
    // database file, or a file read in its place (the backup, a side of a merge). What the user
    // should be told goes to the report, the failure included; without one, to the log.
    TreeRead readXml(const QString& path, Report* report = nullptr);
    // The database file's bytes for the tree as it stands.
    QByteArray toXml() const;
    // Writes the tree over the file at the path; succeeds once the whole tree reached the file.
    // The program saves through the save queue's snapshot; the tests and benchmarks call this.
    Outcome writeXml(const QString& path);

    // Clears the changed flag of these notes and repaints every row that shows them.
    void clearChanged(const QList<TaskData*>& notes);

    // While a journal is given, every change of the tree is also written into it, so that the
    // change can be undone; none stops the recording.
    void record(TreeJournal* journal) { announcer.recording = journal; }
    bool isRecording() const { return announcer.recording; }
    void undo(TreeJournal& journal);
    void redo(TreeJournal& journal);
    // Where a history is kept, an edit of a cell is handed to it as a command with this text,
    // to be recorded as it runs the change; without one the edit is made at once.
    std::function<void(const QString& text, const std::function<void()>& change)> runCommand;
    // Marks the notes of the items changed and repaints every row that shows them.
    void markChanged(const QList<Task*>& items);

    // Shows or hides the planned and the elapsed time columns, announced to the views as
    // columns inserted or removed; the window passes on the tree document's switches
    // (settings.planned_time and settings.elapsed_time). A new model shows the title alone.
    // The columns are announced under the root and each item of levels, or under every item
    // without them: a view keeps no column count below the root, a sorting proxy one for each
    // level it has mapped (ProxyModel::levelsMapped).
    void setColumnsShown(bool planned, bool elapsed, const QSet<const Task*>* levels = nullptr);

    Task* root() const { return rootTask; }
    bool isLoaded() const { return loaded; }
    // The search of this model's tree, which keeps what it learnt from one keystroke to the next.
    SearchEngine& searchEngine() { return engine; }

signals:
    void saveChanged(bool available);
    // A planned value that is no number was refused; nothing was stored.
    void valueRefused(const QString& text);
    // A drop moved the item there, or made it as a clone.
    void dropped(const Task* item);

public slots:
    QModelIndex insertNewTask(QModelIndex index, bool isTask);
    QModelIndex insertNewSubTask(QModelIndex index, bool isTask);
    // Part of the model's named interface; nothing in the program calls it, only its tests.
    QModelIndex insertContextTask(QModelIndex indexTask);
    void moveTaskUp(QModelIndex index);
    void moveTaskDown(QModelIndex index);
    // A refused move is told in the report.
    QModelIndex moveTaskRight(QModelIndex index, Report* report = nullptr);
    void moveTaskLeft(QModelIndex index);
    void removeTask(QModelIndex index);
    // Destroys every item of the index's note. Part of the model's named interface; nothing in
    // the program calls it, only its tests.
    void onCtrlDeleteKey(QModelIndex index);
    Task* linkSubTask(QModelIndex parentIndex, QModelIndex linkIndex);
    // Does nothing, and nothing calls it: part of the model's named interface, kept for a
    // caller that would want to hear of changed cells.
    void onDataChanged(QModelIndex topLeft, QModelIndex bottomRight,
                       QList<int> roles = QList<int>());

private:
    // The reader the program had before, kept in the fuzz build to compare with this one.
    friend TreeRead legacyReadXml(TaskModel& model, const QString& path, Report* report);

    bool editValue(const QModelIndex& index, const QVariant& value, int role);
    // Tells the views that the columns, first to last, of every row of the note and of the
    // rows above them changed.
    void announceNote(const TaskData* note, int first, int last);
    // The bold of the note's titles follows its changed flag.
    void repaintTitles(const TaskData* note);
    QModelIndex insertOneRow(int row, const QModelIndex& parent, bool isTask);
    void moveOneRow(const QModelIndex& index, const QModelIndex& destinationParent,
                    int destinationRow);
    // Inserts or removes one column under the root and the items of levels (every item
    // without them); change switches the setting.
    void announceColumn(int column, bool insert, const QSet<const Task*>* levels,
                        const std::function<void()>& change);
    bool toldOfColumns(const Task* parent) const;

    // Announces to the views what the tree tells; quiet while the model resets as a whole.
    class Announcer : public TreeListener
    {
    public:
        explicit Announcer(TaskModel* model) : model(model) {}
        void beginInsert(Task* parent, int first, int last) override;
        void endInsert() override;
        void beginRemove(Task* parent, int first, int last) override;
        void endRemove() override;
        bool beginMove(Task* from, int row, Task* to, int destinationRow) override;
        void endMove() override;
        TreeJournal* journal() override { return recording; }
        void noteValuesChanged(TaskData* note) override;
        bool resetting = false;
        TreeJournal* recording = nullptr;

    private:
        TaskModel* model;
    };

    Task* rootTask;
    // While a column comes or goes: the parents to tell, those already told, and the count the
    // others still have. Every parent has its own columns, and each is told in turn.
    QSet<const Task*> columnLevels;
    bool columnLevelsAll = true;
    QSet<const Task*> columnsAnnounced;
    int columnsBefore = -1;
    bool plannedShown = false;
    bool elapsedShown = false;
    bool loaded = false;
    // The size of the tree's bytes when it was last read or printed.
    mutable qsizetype printedSize = 0;
    // Kept by the model rather than by the tree's owner: one model shows one tree, and every
    // user of an open tree, the window as the tests, holds its model.
    SearchEngine engine;
    Announcer announcer{this};
};
