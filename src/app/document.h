#pragma once

#include "outcome.h"
#include "savequeue.h"
#include "syncrun.h"
#include "treehistory.h"

#include <QModelIndex>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QLockFile;
class Task;
class TaskModel;
class Report;

// One open tree document: the tree and its model, the workspace's lock, the three timers and
// their deferred ticks. It runs the start-up reading, open, reload, the recovery from the
// backup and the end, and hands the saves and the watch to its save queue, the synchronisation
// to its sync run and the tree's commands to its history; it and they are the only code that
// asks the user anything, through the prompt seam. It knows no widget: the window tells it
// through hooks what the user is editing, and it tells the window through signals what became
// of the tree.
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
    // How far start() got; unless it started, the reason says what went wrong for the window's
    // status line (empty when the log has said it).
    struct StartOutcome : Outcome {
        Start state = Start::Started;
    };
    // Reads kbk.ini and the tree document it names and starts the timers.
    StartOutcome start();

    TaskModel* taskModel() const { return model; }
    // The commands that changed the tree since it was read, to be undone and done again.
    QUndoStack* history() { return treeHistory.stack(); }
    Task* rootTask() const { return root; }
    // 0 the watch, 1 the auto-save, 2 the sync timer.
    QTimer* timer(int which);
    // "Kestrelbook - " and the database path: the window's title while a database is open.
    QString titleBase() const;

    // The item the user works on, from the window; none without one.
    std::function<const Task*()> currentTask = [] { return nullptr; };
    // Stores what the user typed into the tree before it is written; nothing without a window.
    std::function<void()> storeEditor = [] {};
    // Ends the run of typing in the editor before a command changes the tree.
    std::function<void()> endTyping = [] {};
    // Whether the user typed more since the last storeEditor: that text is in no save yet.
    std::function<bool()> editorEdited = [] { return false; };

    // The saves and the watch print and write on a worker thread while the window goes on
    // (a timer tick meanwhile included); each call returns once its work is over. One runs at
    // a time: one asked for meanwhile runs once after it, however often it was asked for.
    // The full save; false when the database file does not hold the tree afterwards.
    bool saveXml(bool askOnOutsideChange = true) { return saves.save(askOnOutsideChange); }
    void saveTmp();
    void timerWatch();
    void watch() { saves.watch(); }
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
    void run(const QString& text, const std::function<void()>& change)
    {
        treeHistory.run(text, change);
    }

    // Tree commands that can have something to tell the user.
    void removeTask(const QModelIndex& index) { treeHistory.removeTask(index); }
    // Tells why when linking the source below the parent would grow the tree too far.
    bool linkRefused(const QModelIndex& parent, const QModelIndex& source)
    {
        return treeHistory.linkRefused(parent, source);
    }
    QModelIndex moveTaskRight(const QModelIndex& index) { return treeHistory.moveTaskRight(index); }

public slots:
    // The window tells every change of the editor's text, loads included.
    void editorChanged() { saves.editorChanged(); }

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
    // The history was forgotten: the tree it was made on went.
    void historyCleared();
    // A word for the window's status line: where a file was kept, say.
    void told(const QString& text);

private:
    // Takes the workspace for this copy of the program; a failure, having told the user, when
    // another running copy holds it.
    Outcome lockWorkspace();
    // Offered once, when the last run did not end properly and the backup holds what the
    // database file lacks: reads the backup's tree instead. False when the user declines.
    bool recoverFromBackup(Report& report);
    // The backup that the user did not take in, under a dated name beside it.
    void keepBackupAside();
    bool hasUnsavedChanges() const;

    enum DeferredTick { WatchTick = 1, AutoSaveTick = 2, SyncTick = 4 };
    bool deferredWhileBusy(DeferredTick tick);
    void runDeferredTicks();
    QString currentItemId() const;
    void reloadTree(const QString& itemId);
    void writeTreeDocument();
    // Clears away the temporary files that replacements killed half-way left beside the
    // database, the backup and the tree document.
    void removeLeftovers();

    Task* root;
    TaskModel* model;
    // Let go last, once the save queue's worker is over.
    std::unique_ptr<QLockFile> workspaceLock;
    TreeHistory treeHistory;
    SaveQueue saves;
    SyncRun syncRun;

public:
    // For tests: runs on the save's worker thread before it touches the files.
    std::function<void()>& beforeSaveWork = saves.beforeSaveWork;
    // The time a save gives the note versions it keeps.
    std::function<QDateTime()>& saveClock = saves.now;

private:
    // The workspace's lock was left behind by a copy that did not end properly.
    bool lastRunEndedBadly = false;
    QTimer watchTimer;
    QTimer autoSaveTimer;
    QTimer syncTimer;
    // A timer tick that finds another operation in progress is retried shortly.
    QTimer retryTimer;
    int deferredTicks = 0;
    // Set once the exit's save has been done or given up, so that it is not done twice; the
    // same for the writing of the tree document at exit.
    bool exitSaveDone = false;
    bool treeDocumentWritten = false;
};
