#pragma once

#include "databasefile.h"

#include <QModelIndex>
#include <QObject>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

class QLockFile;
class Task;
class TaskModel;
class Report;
class TreeCommand;

// One open tree document: the tree, its model, the database file and its backup, the three
// timers and their deferred ticks. It runs the start-up reading, open, read, save, auto-save,
// watch, reload, sync and the exit save, and it is the only code that asks the user
// anything. It knows no widget: the window tells it through two hooks what the user is
// editing, and it tells the window through signals what became of the tree.
class Document : public QObject
{
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // Reads kbk.ini and the tree document it names and starts the timers. False when no tree
    // document can be used; then why says so for the window's status line (empty when the
    // log has said it).
    bool start(QString* why);

    TaskModel* taskModel() const { return model; }
    // The commands that changed the tree since it was read, to be undone and done again.
    QUndoStack* history() { return &undoStack; }
    Task* rootTask() const { return root; }
    // 0 the watch, 1 the auto-save, 2 the sync timer.
    QTimer* timer(int which);
    // "Kestrelbook - " and the database path: the window's title while a database is open.
    QString titleBase() const;

    // The item the user works on, from the window; none without one.
    std::function<const Task*()> currentTask = [] { return nullptr; };
    // Stores what the user typed into the tree before it is written; nothing without a window.
    std::function<void()> storeEditor = [] {};

    // The full save; false when the database file does not hold the tree afterwards.
    bool saveXml(bool askOnOutsideChange = true);
    void saveTmp();
    void timerWatch();
    void watch();
    void sync();
    // Empties the tree and reads the database file again, keeping the current item.
    void reload();
    // Asks before what was not saved goes with a reload; true when there is nothing to lose
    // or the user agrees.
    bool mayDiscardChanges();
    // Saves, asks for another tree document and opens it; false when it stays as it was.
    bool open();
    // The exit's save, asked before the window goes: false keeps the window open.
    bool mayClose();
    // The exit's save when the window went without asking, and the tree document's keys.
    void finish();

    // Holds the timer ticks back for the length of an operation; nests.
    void lockTimers();
    void unlockTimers();

    // Runs a change of the tree as one command of the history, named by the text: what it
    // does is recorded as it happens, so that undo restores exactly that. Nothing enters the
    // history when the tree did not change; a change made inside another command is part of it.
    void run(const QString& text, const std::function<void()>& change);

    // Tree commands that can have something to tell the user.
    void removeTask(const QModelIndex& index);
    // Tells why when linking the source below the parent would grow the tree too far.
    bool linkRefused(const QModelIndex& parent, const QModelIndex& source);
    QModelIndex moveTaskRight(const QModelIndex& index);

signals:
    // The tree was read anew: the item with this id is to be made current again.
    void reloaded(const QString& itemId);
    // The tree is on disk and read back: the editor's record of changes can go.
    void saved();
    void saveAvailable(bool available);
    void titleChanged(const QString& title);
    // A synchronisation ran to its end or stopped; why says what went wrong.
    void synced(bool succeeded, const QString& why);
    // An undo or a redo changed the tree; the item, if any, is where it did.
    void replayed(const Task* place);

private:
    friend class TreeCommand;
    std::unique_ptr<TreeCommand> record(const QString& text, const std::function<void()>& change);
    // Takes the workspace for this copy of the program; false, having told why, when another
    // running copy holds it.
    bool lockWorkspace(QString* why);
    // Offered once, when the last run did not end properly and the backup holds what the
    // database file lacks: reads the backup's tree instead. False when the user declines.
    bool recoverFromBackup(Report& report);
    bool hasUnsavedChanges() const;
    void replay(TreeCommand& command, bool forward);

    enum DeferredTick { WatchTick = 1, AutoSaveTick = 2, SyncTick = 4 };
    bool deferredWhileBusy(DeferredTick tick);
    void runDeferredTicks();
    QString currentItemId() const;
    void reloadTree(const QString& itemId);
    QByteArray treeBytes() const;
    // Writes the tree's bytes to the backup file and says what happened: a failure always when
    // asked to, else once until a backup gets through again.
    bool writeBackup(const QByteArray& bytes, bool always);
    bool replaceDatabase(const QByteArray& bytes);
    void reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice,
                          bool databaseTouched = false) const;
    void recordDatabaseStamp(const persistence::Stamp& stamp);
    // The database file and the backup as the settings name them now.
    persistence::DatabaseFile& files();
    // Whether another program wrote the database file since this one last read or wrote it.
    bool databaseChangedOutside();

    Task* root = nullptr;
    TaskModel* model = nullptr;
    QUndoStack undoStack;
    std::unique_ptr<QLockFile> workspaceLock;
    // The workspace's lock was left behind by a copy that did not end properly.
    bool lastRunEndedBadly = false;
    persistence::DatabaseFile databaseFile;
    QTimer watchTimer;
    QTimer autoSaveTimer;
    QTimer syncTimer;
    // A timer tick that finds another operation in progress is retried shortly.
    QTimer retryTimer;
    int deferredTicks = 0;
    bool backupFailureShown = false;
    // Set once the exit's save has been done or given up, so that it is not done twice.
    bool exitSaveDone = false;
};

// Holds a document's timer ticks back for the length of a scope.
class TimerSuspension
{
public:
    explicit TimerSuspension(Document* document) : document(document) { document->lockTimers(); }
    ~TimerSuspension() { document->unlockTimers(); }
    TimerSuspension(const TimerSuspension&) = delete;
    TimerSuspension& operator=(const TimerSuspension&) = delete;

private:
    Document* document;
};
