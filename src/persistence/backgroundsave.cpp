/*
 * Prints a snapshot of the tree once and takes the same bytes through backup, comparison and
 * replacement, on a worker thread when started through BackgroundSave. An early return leaves the
 * later outcome fields at their defaults, which shows the caller how far the save came.
 */
#include "backgroundsave.h"

#include "filewriter.h"

namespace persistence
{

namespace
{

// Only states the database file holds go into the history.
void recordHistory(SaveJob& job, SaveOutcome& outcome)
{
    if (!job.history)
        return;
    outcome.historyTried = true;
    outcome.history = job.history->record(
        job.historyPath, job.tree, job.baseline.get(),
        job.now.isValid() ? job.now : QDateTime::currentDateTimeUtc(), job.historyRules);
}

} // namespace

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
    // A file that already matches needs no replacement, but a Full job still records history for
    // it; BackupAndCompare does not.
    if (outcome.databaseHeld && job.steps == SaveJob::Full)
        recordHistory(job, outcome);
    if (outcome.databaseHeld || job.steps == SaveJob::BackupAndCompare)
        return outcome;
    if (job.checkOutsideChange && files.changedOutside(job.recorded)) {
        outcome.changedOutside = true;
        return outcome;
    }
    outcome.replaceTried = true;
    outcome.replaced = files.replaceDatabase(bytes);
    // Depends on the rename, not on success: a replacement that failed after it still left this
    // program's file under the database's name.
    if (outcome.replaced.renamed)
        outcome.stamp = stampOf(files.databasePath());
    if (outcome.replaced)
        recordHistory(job, outcome);
    return outcome;
}

void BackgroundSave::start(DatabaseFile& files, SaveJob job, Done done)
{
    struct Work {
        SaveJob job;
        Done done;
        SaveOutcome outcome;
    };
    // Both callables share this one Work, so the callback gets the job and outcome the run filled
    // in; files is captured by reference and must outlive the run.
    auto work = std::make_shared<Work>();
    work->job = std::move(job);
    work->done = std::move(done);
    // The finish holds the job to the end, so that the snapshot's shared texts are let go on
    // this thread; it may start the next job.
    worker.start([work, &files] { work->outcome = runSave(files, work->job); },
                 [work] { work->done(work->job, work->outcome); });
}

} // namespace persistence
