#pragma once

#include "backgroundsave.h"
#include "databasefile.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QUndoStack;
class Task;
class TaskModel;

// The saves, the auto-saves and the watch of the database file, one at a time. Each is asked
// for as a request; one asked for while a like one waits is the same request. A request's
// steps take a snapshot of the tree here, print and write it on the worker thread
// (persistence::BackgroundSave, owned here with the database file and its backup), and come
// back here to tell through the prompt seam what became of the files, to ask whose version
// wins when another program wrote the database file, and to mark what was saved. Callers wait
// for their request with the event loop running, the window's input included unless at exit.
class SaveQueue : public QObject
{
    Q_OBJECT
public:
    SaveQueue(Task* root, TaskModel* model, QUndoStack* history, QObject* parent = nullptr);

    // The item the user works on; none without one.
    std::function<const Task*()> currentTask = [] { return nullptr; };
    // Stores what the user typed into the tree before a snapshot is taken.
    std::function<void()> storeEditor = [] {};
    // Whether the user typed more since the last storeEditor.
    std::function<bool()> editorEdited = [] { return false; };
    // Reads the tree again from the database file: the user took another program's version.
    std::function<void()> reloadTree = [] {};
    // For tests: runs on the save's worker thread before it touches the files.
    std::function<void()> beforeSaveWork;
    // The time a save gives the versions of the notes it writes.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

    // Each returns once its work is over; the window goes on meanwhile.
    // The full save; false when the database file does not hold the tree afterwards.
    bool save(bool askOnOutsideChange);
    void autoSave();
    void watch();
    // The exit's save: input waits until it is over.
    bool exitSave();
    // Until no request runs or waits.
    void waitUntilIdle();
    void editorChanged() { ++editorChanges; }

    // The database file and the backup as the settings name them now.
    persistence::DatabaseFile& files();
    // Records the database file's stamp as the program's own.
    static void recordDatabaseStamp(const FileStamp& stamp);
    // The tree was read: from the database file, whose notes are then each note's state
    // before its first version, or from elsewhere (the backup), which gives none.
    void treeRead(bool fromDatabase);
    // The note history beside the database file.
    static QString historyPath();

signals:
    // The tree is on disk and read back. With editorSaved the editor's text is in it as well,
    // and the editor's record of changes can go; without, the user typed on meanwhile.
    void saved(bool editorSaved);
    void saveAvailable(bool available);

private:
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

    // Tells what became of the backup: a failure always when asked to, else once until a
    // backup gets through again.
    bool backupWritten(const persistence::BackupResult& backup, bool always);
    // Tells what became of the database file, and records its stamp if it is the program's.
    bool databaseReplaced(const persistence::SaveOutcome& outcome);
    // Tells once that the note history could not be written, until it can again.
    void historyWritten(const persistence::HistoryStore::Recorded& recorded);
    void reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice,
                          bool databaseTouched = false) const;
    // Whether another program wrote the database file since this one last read or wrote it.
    bool databaseChangedOutside();

    Task* root;
    TaskModel* model;
    QUndoStack* history;
    persistence::DatabaseFile databaseFile;
    persistence::HistoryStore historyStore;
    std::shared_ptr<persistence::HistoryBaseline> baseline;
    bool historyFailureShown = false;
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
    bool backupFailureShown = false;
};
