#pragma once

#include "backgroundsave.h"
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

    enum class Start {
        Started,
        // No tree document can be used; the window stays to say why.
        NoTreeDocument,
        // Another running copy holds the workspace, as a box has said: this copy ends.
        AnotherCopyRuns,
    };
    // Reads kbk.ini and the tree document it names and starts the timers. Unless it started,
    // why says what went wrong for the window's status line (empty when the log has said it).
    Start start(QString* why);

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
    // Whether the user typed more since the last storeEditor: that text is in no save yet.
    std::function<bool()> editorEdited = [] { return false; };
    // For tests: runs on the save's worker thread before it touches the files.
    std::function<void()> beforeSaveWork;

    // The saves and the watch print and write on a worker thread while the window goes on
    // (a timer tick meanwhile included); each call returns once its work is over. One runs at
    // a time: one asked for meanwhile runs once after it, however often it was asked for.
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

public slots:
    // The window tells every change of the editor's text, loads included.
    void editorChanged();

signals:
    // The tree was read anew: the item with this id is to be made current again.
    void reloaded(const QString& itemId);
    // The tree is on disk and read back. With editorSaved the editor's text is in it as well,
    // and the editor's record of changes can go; without, the user typed on meanwhile.
    void saved(bool editorSaved);
    void saveAvailable(bool available);
    void titleChanged(const QString& title);
    // A synchronisation ran to its end or stopped; why says what went wrong.
    void synced(bool succeeded, const QString& why);
    // The user asked to search for the text: the conflict copies that a synchronisation's
    // merge made.
    void searchRequested(const QString& text);
    // An undo or a redo changed the tree; the item, if any, is where it did.
    void replayed(const Task* place);
    // A word for the window's status line: where a file was kept, say.
    void told(const QString& text);

private:
    friend class TreeCommand;
    std::unique_ptr<TreeCommand> record(const QString& text, const std::function<void()>& change);
    // Takes the workspace for this copy of the program; false, having told why, when another
    // running copy holds it.
    bool lockWorkspace(QString* why);
    // Offered once, when the last run did not end properly and the backup holds what the
    // database file lacks: reads the backup's tree instead. False when the user declines.
    bool recoverFromBackup(Report& report);
    // The backup that the user did not take in, under a dated name beside it.
    void keepBackupAside();
    bool hasUnsavedChanges() const;
    void replay(TreeCommand& command, bool forward);

    enum DeferredTick { WatchTick = 1, AutoSaveTick = 2, SyncTick = 4 };
    bool deferredWhileBusy(DeferredTick tick);
    void runDeferredTicks();
    QString currentItemId() const;
    void reloadTree(const QString& itemId);
    // Names the conflict copies that the synchronisation's merge made, once the tree holds
    // them, and offers a search that finds them.
    void offerConflictSearch(const QStringList& copies);

    // What a save, an auto-save or a watch was asked to do; the number tells the callers that
    // wait for it when it is done.
    enum class Work { AutoSave, Save, SaveOver, Watch };
    struct Request {
        Work work;
        int ticket;
    };
    int ask(Work work);
    // Runs the event loop until the request is done, with the user's input or without it.
    bool waitFor(int ticket, bool userInput = true);
    // Until no request runs or waits.
    void waitUntilIdle();
    void waitUntil(const std::function<bool()>& condition, bool userInput);
    void runNextRequest();
    void endRequest(int ticket, bool result);

    // The steps of each request, on this thread around the worker's; each ends by calling done.
    using Done = std::function<void(bool result)>;
    void autoSaveSteps(const Done& done);
    void saveSteps(bool askOnOutsideChange, const Done& done);
    void watchSteps(const Done& done);
    // Stores the editor and takes the snapshot that the worker prints.
    persistence::SaveJob snapshotJob(persistence::SaveJob::Steps steps);
    void inBackground(persistence::SaveJob job, persistence::BackgroundSave::Done then);
    // How many edits there were, to tell those made while a save ran.
    struct Counts {
        quint64 treeEdits;
        quint64 editorChanges;
    };
    // The end of a save whose bytes are on disk and read back.
    void savedTree(const persistence::SaveJob& job, const Counts& before);
    bool exitSave();
    void writeTreeDocument();
    // Clears away the temporary files that replacements killed half-way left beside the
    // database, the backup and the tree document.
    void removeLeftovers();

    // Tells what became of the backup: a failure always when asked to, else once until a
    // backup gets through again.
    bool backupWritten(const persistence::BackupResult& backup, bool always);
    // Tells what became of the database file, and records its stamp if it is the program's.
    bool databaseReplaced(const persistence::SaveOutcome& outcome);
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
    // Declared after the files it writes, so that it waits for its worker before they go.
    persistence::BackgroundSave saveWorker;
    QList<Request> requests;
    // A request's steps are in progress.
    bool working = false;
    int lastTicket = 0;
    struct Answer {
        bool done = false;
        bool result = false;
        int waiting = 0;
    };
    QHash<int, Answer> answers;
    // Count the commands done, undone and redone, and the changes of the editor's text: one in
    // the middle of a save is not in it.
    quint64 treeEdits = 0;
    quint64 editorChanges = 0;
    qsizetype lastPrintedSize = 0;
    // The last snapshot, which the next one takes over while the tree's items stay.
    TreeSnapshot usedSnapshot;
    QTimer watchTimer;
    QTimer autoSaveTimer;
    QTimer syncTimer;
    // A timer tick that finds another operation in progress is retried shortly.
    QTimer retryTimer;
    int deferredTicks = 0;
    bool backupFailureShown = false;
    // Set once the exit's save has been done or given up, so that it is not done twice; the
    // same for the writing of the tree document at exit.
    bool exitSaveDone = false;
    bool treeDocumentWritten = false;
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
