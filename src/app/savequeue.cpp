#include "savequeue.h"

#include "busy.h"
#include "debuglog.h"
#include "filewriter.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <QUndoStack>

#include <utility>

#include <tinyxml2.h>

namespace
{

QString makeRoom()
{
    return SaveQueue::tr("Make room on the disk or make the folder writable, then save again.");
}

} // namespace

SaveQueue::SaveQueue(Task* root, TaskModel* model, QUndoStack* history, QObject* parent)
    : QObject(parent), root(root), model(model), history(history)
{
    connect(history, &QUndoStack::indexChanged, this, [this] { ++treeEdits; });
}

persistence::DatabaseFile& SaveQueue::files()
{
    // The worker has them while a save runs.
    Q_ASSERT(!saveWorker.running());
    databaseFile.setPaths(settings.database, settings.temp_path);
    return databaseFile;
}

bool SaveQueue::databaseChangedOutside()
{
    return files().changedOutside({settings.database_time, settings.database_size});
}

void SaveQueue::recordDatabaseStamp(const FileStamp& stamp)
{
    settings.database_time = stamp.time;
    settings.database_size = stamp.size;
}

QString SaveQueue::historyPath()
{
    return persistence::HistoryStore::pathFor(settings.database);
}

void SaveQueue::treeRead(bool fromDatabase)
{
    // The first save walks the tree anyway; taken now, its notes are what the file held.
    usedSnapshot = snapshotOf(root);
    baseline = fromDatabase ? std::make_shared<persistence::HistoryBaseline>(
                                  usedSnapshot.notes, settings.database_time.toUTC())
                            : nullptr;
}

void SaveQueue::historyWritten(const persistence::HistoryStore::Recorded& recorded)
{
    if (!recorded.setAsideAs.isEmpty())
        prompt::warning(tr("Note history"),
                        tr("The note history %1 was damaged. It was kept as %2, and a new one "
                           "was begun; the save itself went through.")
                            .arg(historyPath(), recorded.setAsideAs));
    if (recorded) {
        historyFailureShown = false;
        return;
    }
    qWarning() << "could not write the note history" << recorded.text();
    if (std::exchange(historyFailureShown, true))
        return;
    prompt::warning(tr("Note history"),
                    tr("The tree was saved, but its notes' earlier versions could not be kept "
                       "in %1:\n%2\n\nSaving goes on; this is not told again until the history "
                       "can be written.")
                        .arg(historyPath(), recorded.text()));
}

// Every failed save says what failed and why, what became of the database file, where the
// changes are now, and what to do.
void SaveQueue::reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice,
                                 bool databaseTouched) const
{
    const QString where = backupHoldsTree
                              ? tr("the whole tree, with your changes, is in the backup file %1")
                                    .arg(settings.temp_path)
                              : tr("the changes since the last save are only in the program");
    const QString database =
        databaseTouched
            ? tr("The database file %1 was replaced, but the new file could not be confirmed on "
                 "disk; ")
                  .arg(settings.database)
            : tr("The database file %1 was left as it was; ").arg(settings.database);
    prompt::critical(tr("Save failed"), what + "\n\n" + database + where + ".\n" + advice);
}

bool SaveQueue::backupWritten(const persistence::BackupResult& backup, bool always)
{
    if (!backup.keptAs.isEmpty())
        prompt::warning(tr("Backup kept"),
                        tr("The backup file %1 held changes that the database "
                           "file %2 never got. It was kept as %3.")
                            .arg(settings.temp_path, settings.database, backup.keptAs));
    if (backup) {
        backupFailureShown = false;
        return true;
    }
    qWarning() << "could not write" << settings.temp_path << backup.reason;
    // The auto-save tells once, not at every period, until a backup gets through again.
    if (always || !backupFailureShown)
        reportFailedSave(
            tr("Could not write the backup file %1:\n%2").arg(settings.temp_path, backup.reason),
            false, makeRoom());
    backupFailureShown = true;
    return false;
}

bool SaveQueue::databaseReplaced(const persistence::SaveOutcome& outcome)
{
    const persistence::Result& replaced = outcome.replaced;
    if (replaced.renamed)
        recordDatabaseStamp(outcome.stamp);
    if (replaced)
        return true;
    if (replaced.xmlError == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        reportFailedSave(tr("The tree is nested too deeply to be read again %1, so it was not "
                            "put in place of the database file.")
                             .arg(replaced.reason),
                         true,
                         tr("Move the most deeply nested items up (to the left) until no branch "
                            "is more than about 90 levels deep, then save again."));
    } else if (replaced.xmlError != 0) {
        reportFailedSave(tr("The backup file %1 does not read back as a tree %2, so it was not "
                            "put in place of the database file.")
                             .arg(settings.temp_path, replaced.reason),
                         false, tr("Save again."));
    } else {
        reportFailedSave(tr("Could not replace the database file %1:\n%2")
                             .arg(settings.database, replaced.reason),
                         true, makeRoom(), replaced.databaseTouched());
    }
    return false;
}

// A request like one that waits already is the same request: what it asks for is done once,
// after the save that runs.
int SaveQueue::ask(Work work)
{
    for (Request& waiting : requests) {
        if (waiting.work == work || (work == Work::AutoSave && waiting.work == Work::Save))
            return waiting.ticket;
        if (work == Work::Save && waiting.work == Work::AutoSave) {
            waiting.work = Work::Save;
            return waiting.ticket;
        }
    }
    const int ticket = ++lastTicket;
    requests.append({work, ticket});
    answers.insert(ticket, Answer());
    runNextRequest();
    return ticket;
}

bool SaveQueue::waitFor(int ticket, bool userInput)
{
    ++answers[ticket].waiting;
    waitUntil([&] { return answers.value(ticket).done; }, userInput);
    Answer& answer = answers[ticket];
    const bool result = answer.result;
    if (--answer.waiting == 0)
        answers.remove(ticket);
    return result;
}

void SaveQueue::waitUntilIdle()
{
    waitUntil([this] { return !working && requests.isEmpty(); }, true);
}

// The window goes on meanwhile, with a look at the worker every few milliseconds: its end is
// taken from there rather than from its event alone (see BackgroundSave::collect).
void SaveQueue::waitUntil(const std::function<bool()>& condition, bool userInput)
{
    const QEventLoop::ProcessEventsFlags flags =
        userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    while (!condition()) {
        if (!saveWorker.running()) {
            QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
            continue;
        }
        QCoreApplication::processEvents(flags);
        if (saveWorker.waitForEnd(5))
            saveWorker.collect();
    }
}

void SaveQueue::runNextRequest()
{
    if (working || requests.isEmpty())
        return;
    const Request next = requests.takeFirst();
    working = true;
    const Done done = [this, ticket = next.ticket](bool result) { endRequest(ticket, result); };
    switch (next.work) {
    case Work::AutoSave:
        autoSaveSteps(done);
        break;
    case Work::Save:
    case Work::SaveOver:
        saveSteps(next.work == Work::Save, done);
        break;
    case Work::Watch:
        watchSteps(done);
        break;
    }
}

void SaveQueue::endRequest(int ticket, bool result)
{
    const auto answer = answers.find(ticket);
    if (answer != answers.end()) {
        answer->done = true;
        answer->result = result;
    }
    working = false;
    runNextRequest();
}

persistence::SaveJob SaveQueue::snapshotJob(persistence::SaveJob::Steps steps)
{
    storeEditor();
    persistence::SaveJob job;
    job.tree = snapshotOf(root, usedSnapshot);
    job.discard = std::move(usedSnapshot);
    job.steps = steps;
    job.expectedSize = qMax(lastPrintedSize, settings.database_size);
    job.recorded = {settings.database_time, settings.database_size};
    job.beforeFiles = beforeSaveWork;
    if (steps == persistence::SaveJob::Full && settings.history_enabled) {
        job.history = &historyStore;
        job.historyPath = historyPath();
        job.historyRules.spanMinutes = qMax(0, settings.history_span);
        job.historyRules.allDays = qMax(0, settings.history_all_days);
        job.historyRules.dailyDays = qMax(job.historyRules.allDays, settings.history_daily_days);
        job.baseline = baseline;
        job.now = now();
    }
    return job;
}

void SaveQueue::inBackground(persistence::SaveJob job, persistence::BackgroundSave::Done then)
{
    saveWorker.start(files(), std::move(job),
                     [this, then = std::move(then)](persistence::SaveJob& job,
                                                    const persistence::SaveOutcome& outcome) {
                         lastPrintedSize = outcome.printedSize;
                         const auto keep = qScopeGuard([&] { usedSnapshot = std::move(job.tree); });
                         then(job, outcome);
                     });
}

void SaveQueue::autoSaveSteps(const Done& done)
{
    // A backup of a tree that was never read would be the bare root, over one that may hold
    // the user's changes.
    if (!model->isLoaded())
        return done(true);
    inBackground(snapshotJob(persistence::SaveJob::Backup),
                 [this, done](persistence::SaveJob&, const persistence::SaveOutcome& outcome) {
                     done(backupWritten(outcome.backup, false));
                 });
}

void SaveQueue::saveSteps(bool askOnOutsideChange, const Done& done)
{
    // Without a tree read from the file there is nothing to save, and nothing may be written
    // over the backup or the database.
    if (!model->isLoaded())
        return done(true);
    persistence::SaveJob job = snapshotJob(persistence::SaveJob::Full);
    job.checkOutsideChange = askOnOutsideChange;
    inBackground(
        std::move(job), [this, done, before = Counts{treeEdits, editorChanges}](
                            persistence::SaveJob& job, const persistence::SaveOutcome& outcome) {
            if (outcome.changedOutside) {
                // Another program wrote the file since: the watch asks whose version wins, and its
                // No answer comes back here to save over the file.
                backupWritten(outcome.backup, true);
                return watchSteps([this, done](bool) {
                    done(model->isLoaded() && !root->anyChanged() && !databaseChangedOutside());
                });
            }
            // The changed flags and the editor's undo history are cleared only once the tree is
            // safely on disk, so that a failed save leaves everything to be saved again. A failed
            // backup's box has said why; the database file was not touched then.
            if (!backupWritten(outcome.backup, true) ||
                (outcome.replaceTried && !databaseReplaced(outcome))) {
                emit saveAvailable(true);
                return done(false);
            }
            savedTree(job, before);
            if (outcome.historyTried)
                historyWritten(outcome.history);
            done(true);
        });
}

void SaveQueue::savedTree(const persistence::SaveJob& job, const Counts& before)
{
    // What was changed while the worker wrote is not in this save: it stays marked for the
    // next one, and so does the editor's note while the editor holds more than the tree.
    const bool treeEdited = treeEdits != before.treeEdits;
    const bool typed = editorEdited();
    QList<TaskData*> saved = job.tree.savedChanges(root);
    const Task* current = currentTask();
    if (typed && current)
        saved.removeAll(current->data);
    emit this->saved(!typed &&
                     (!current || !current->data->changed || saved.contains(current->data)));
    model->clearChanged(saved);
    // The history is where the tree was saved only when no command came meanwhile.
    if (!treeEdited) {
        root->data->changed = false;
        history->setClean();
    }
    // Without an edit meanwhile the notes just saved were all that had changed; a walk of a
    // large tree is left for when there was one.
    const bool editedMeanwhile = treeEdited || editorChanges != before.editorChanges;
    emit saveAvailable(editedMeanwhile && (typed || treeEdited || root->anyChanged()));
}

void SaveQueue::autoSave()
{
    if (!model->isLoaded())
        return;
    waitFor(ask(Work::AutoSave));
}

bool SaveQueue::save(bool askOnOutsideChange)
{
    if (!model->isLoaded())
        return true;
    return waitFor(ask(askOnOutsideChange ? Work::Save : Work::SaveOver));
}

// Input waits until the window goes, so that nothing is typed into a tree already saved; a long
// wait, behind a large save that was running, shows that the program is at work.
bool SaveQueue::exitSave()
{
    if (!model->isLoaded())
        return true;
    const busy::Scope busy;
    QTimer progress;
    progress.setSingleShot(true);
    bool shown = false;
    connect(&progress, &QTimer::timeout, this, [&] {
        shown = true;
        prompt::progress(tr("Saving %1 before the program ends…").arg(settings.database));
    });
    progress.start(500);
    const bool saved = waitFor(ask(Work::Save), false);
    progress.stop();
    if (shown)
        prompt::progress(QString());
    return saved;
}

void SaveQueue::watch()
{
    if (!model->isLoaded())
        return;
    waitFor(ask(Work::Watch));
}

void SaveQueue::watchSteps(const Done& done)
{
    // Without a tree read from the file there is nothing to compare, keep or save over it;
    // the reload action reads it again.
    if (!model->isLoaded() || !databaseChangedOutside())
        return done(true);
    const FileStamp now = stampOf(settings.database);
    qCDebug(kbkDebug) << settings.database_time;
    qCDebug(kbkDebug) << now.time;

    inBackground(
        snapshotJob(persistence::SaveJob::BackupAndCompare),
        [this, now, done](persistence::SaveJob&, const persistence::SaveOutcome& outcome) {
            // Without the backup the question would promise one that is not there, and
            // Yes would drop the edits; the next check asks again.
            if (!backupWritten(outcome.backup, true))
                return done(false);
            const QString recorded = settings.database_time.toString(Qt::TextDate);
            const QString current = now.time.toString(Qt::TextDate);
            if (outcome.databaseHeld) {
                recordDatabaseStamp(now);
                prompt::information(QString(), tr("Изменилась дата %1\nc  %2\nна %3\nСодержимое - "
                                                  "неизменно\nРезервная копия сохранена в temp.xml")
                                                   .arg(settings.database, recorded, current));
                return done(true);
            }
            const QString question =
                tr("Файл %1\nот %2\n был изменен другой программой!\nв %3\n"
                   "Резервная копия сохранена в temp.xml \n\nПринять изменения?")
                    .arg(settings.database, recorded, current);
            const QString whereKept = tr("No keeps this window's version; the other program's is "
                                         "then kept beside %1 under a dated name.")
                                          .arg(settings.database);
            if (!prompt::askYesNo(prompt::Icon::Information, QString(),
                                  question + "\n\n" + whereKept, true)) {
                // The other program's version must outlive the save over it.
                if (const persistence::Kept kept = files().keepDatabaseCopy(); !kept) {
                    reportFailedSave(tr("The other program's version could not be kept as a "
                                        "copy, so it was not saved over:\n%1")
                                         .arg(kept.reason),
                                     true, makeRoom());
                    return done(false);
                }
                return saveSteps(false, done);
            }
            reloadTree();
            done(true);
        });
}
