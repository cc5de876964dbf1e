#include "backgroundsave.h"

#include "filewriter.h"

#include <QDeadlineTimer>
#include <QThread>

#include <mutex>

namespace persistence
{

SaveOutcome runSave(DatabaseFile& files, SaveJob& job)
{
    if (job.beforeFiles)
        job.beforeFiles();
    SaveOutcome outcome;
    const QByteArray printed = job.tree.print(job.expectedSize);
    job.discard = TreeSnapshot();
    outcome.printedSize = printed.size();
    const QByteArray bytes = filewriter::textFileBytes(printed);
    outcome.backup = files.writeBackup(bytes, job.tree.anyChanged, job.recorded);
    if (!outcome.backup || job.steps == SaveJob::Backup)
        return outcome;
    outcome.databaseHeld = files.databaseHolds(bytes);
    if (outcome.databaseHeld || job.steps == SaveJob::BackupAndCompare)
        return outcome;
    if (job.checkOutsideChange && files.changedOutside(job.recorded)) {
        outcome.changedOutside = true;
        return outcome;
    }
    outcome.replaceTried = true;
    outcome.replaced = files.replaceDatabase(bytes);
    if (outcome.replaced.renamed)
        outcome.stamp = stampOf(files.databasePath());
    return outcome;
}

struct BackgroundSave::Work {
    SaveJob job;
    Done done;
    // The outcome is handed over under a lock that the thread sanitizer sees; Qt's own
    // signalling between threads is not built for it.
    std::mutex handover;
    bool ended = false;
    SaveOutcome outcome;
};

BackgroundSave::~BackgroundSave()
{
    if (thread) {
        thread->wait();
        delete thread;
    }
}

void BackgroundSave::start(DatabaseFile& files, SaveJob job, Done done)
{
    Q_ASSERT(!thread);
    current = std::make_shared<Work>();
    current->job = std::move(job);
    current->done = std::move(done);
    thread = QThread::create([work = current, &files] {
        SaveOutcome outcome = runSave(files, work->job);
        const std::lock_guard<std::mutex> lock(work->handover);
        work->outcome = std::move(outcome);
        work->ended = true;
    });
    connect(thread, &QThread::finished, this, &BackgroundSave::collect);
    thread->start();
}

bool BackgroundSave::waitForEnd(int milliseconds)
{
    return !thread || thread->wait(QDeadlineTimer(milliseconds));
}

void BackgroundSave::collect()
{
    if (!thread)
        return;
    {
        const std::lock_guard<std::mutex> lock(current->handover);
        if (!current->ended)
            return;
    }
    thread->wait();
    delete thread;
    thread = nullptr;
    const std::shared_ptr<Work> work = std::move(current);
    SaveOutcome outcome;
    {
        const std::lock_guard<std::mutex> lock(work->handover);
        outcome = std::move(work->outcome);
    }
    // The callback may start the next job.
    work->done(work->job, outcome);
}

} // namespace persistence
