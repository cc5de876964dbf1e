#pragma once

#include "databasefile.h"
#include "historystore.h"
#include "treesnapshot.h"
#include "workerthread.h"

#include <QObject>

#include <functional>
#include <memory>

// A save's file work, done away from the thread that owns the tree: printing a snapshot of it,
// writing the backup, comparing with the database file and replacing that.
namespace persistence
{

struct SaveJob {
    enum Steps {
        Backup,           // the backup alone
        BackupAndCompare, // and whether the database file already holds the bytes
        Full,             // and, where it does not, the database file replaced
    };

    TreeSnapshot tree;
    Steps steps = Backup;
    // The size of the last printed tree, to print into a buffer of about the right size.
    qsizetype expectedSize = 0;
    // The database file's stamp when the tree was read or last saved. A full save that finds
    // the file's stamp other than this leaves the file to the user's decision instead of
    // replacing it; an invalid stamp checks nothing. The backup is recorded as written against
    // it.
    bool checkOutsideChange = false;
    FileStamp recorded;
    // For tests: runs on the worker before the files are touched.
    std::function<void()> beforeFiles;
    // An older snapshot, let go of on the worker once the tree is printed.
    TreeSnapshot discard;
    // The note history, written once the database file holds the tree; none is written
    // without a store.
    HistoryStore* history = nullptr;
    QString historyPath;
    HistoryRules historyRules;
    std::shared_ptr<HistoryBaseline> baseline;
    QDateTime now;
};

struct SaveOutcome {
    BackupResult backup;
    bool databaseHeld = false;
    // Another program wrote the database file since; nothing was put in its place.
    bool changedOutside = false;
    // Whether a replacement was tried, and how it went.
    bool replaceTried = false;
    Result replaced;
    // The database file's stamp right after the new file took its name.
    FileStamp stamp;
    qsizetype printedSize = 0;
    // Whether the note history was written, and how it went.
    bool historyTried = false;
    HistoryStore::Recorded history;
};

// Does the job's steps in order, each only when the one before succeeded.
SaveOutcome runSave(DatabaseFile& files, SaveJob& job);

// Runs one save job at a time on a thread of its own. The outcome comes back to the thread
// that started the job as the argument of the callback: from its event loop when the worker
// ends, or earlier from collect(); the job (and so the snapshot's shared texts) is let go there
// as well.
class BackgroundSave : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(SaveJob& job, const SaveOutcome& outcome)>;

    explicit BackgroundSave(QObject* parent = nullptr) : QObject(parent) {}
    // Waits for a running job; its callback is not called.
    ~BackgroundSave() override = default;

    bool running() const { return worker.running(); }
    // The files must not be touched elsewhere until the callback is called.
    void start(DatabaseFile& files, SaveJob job, Done done);
    // Waits up to the time for the running job to end; true when none runs any more.
    bool waitForEnd(int milliseconds) { return worker.waitForEnd(milliseconds); }
    // Calls back now when the running job has ended. The event that tells of the end can be
    // held up: the event loop does not deliver it while another posted event is being handled a
    // few levels down, as happens when a save is asked for from a queued call.
    void collect() { worker.collect(); }

private:
    WorkerThread worker;
};

} // namespace persistence
