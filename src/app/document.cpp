#include "document.h"

#include "busy.h"
#include "debuglog.h"
#include "filewriter.h"
#include "idtable.h"
#include "imagefolders.h"
#include "inputlimits.h"
#include "prompt.h"
#include "report.h"
#include "settings.h"
#include "sync.h"
#include "task.h"
#include "taskmodel.h"
#include "treejournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QUndoCommand>

#include <algorithm>
#include <climits>
#include <utility>

#include <tinyxml2.h>

namespace
{

void startPeriodic(QTimer& timer, int periodSeconds)
{
    // A period past the timer's 32-bit millisecond range is unsupported; it is held at the
    // longest one rather than overflowing into a short or negative interval.
    if (periodSeconds != 0)
        timer.start(int(qMin(qint64(periodSeconds) * 1000, qint64(INT_MAX))));
}

QString makeRoom()
{
    return Document::tr("Make room on the disk or make the folder writable, then save again.");
}

const char* const lastDocumentFile = "kbk.ini";

const char* const lockFileName = "kestrelbook.lock";

const char* const syncLog = "kbk.log";

// Enough to walk back through an afternoon's work; each command keeps only what it changed.
constexpr int historyLength = 500;

// Whether the tree holds the note that the merge made with this title: its id follows the
// title, with "!" added while another note had it.
bool treeHoldsTitle(const QString& title)
{
    for (QString id = idForTitle(title);; id += '!') {
        const TaskData* note = itemsById.value(id);
        if (!note)
            return false;
        if (note->name == title)
            return true;
    }
}

// A box lists this many conflict copies at most; the log has them all.
constexpr int shownConflictCopies = 10;

} // namespace

// One change of the tree in the history. Its first redo is the change itself, made and
// recorded before the command was pushed.
class TreeCommand : public QUndoCommand
{
public:
    TreeCommand(Document* document, const QString& text) : QUndoCommand(text), document(document) {}
    ~TreeCommand() override
    {
        for (const SetAsideFolder& folder : folders)
            forgetSetAsideFolder(folder);
    }
    void undo() override { document->replay(*this, false); }
    void redo() override
    {
        if (!std::exchange(firstRedo, false))
            document->replay(*this, true);
    }

    TreeJournal journal;
    // The image folders that went with the removed notes.
    QList<SetAsideFolder> folders;

private:
    Document* document;
    bool firstRedo = true;
};

Document::Document(QObject* parent) : QObject(parent)
{
    root = new Task("root", 0, 0);
    model = new TaskModel(root);
    undoStack.setUndoLimit(historyLength);
    model->runCommand = [this](const QString& text, const std::function<void()>& change) {
        run(text, change);
    };
    // Told once the view's edit is over: no box inside a model's change.
    connect(
        model, &TaskModel::valueRefused, this,
        [](const QString& text) {
            prompt::warning(tr("Planned"),
                            tr("\"%1\" is not a number of zero or more. The planned value stays as "
                               "it was.")
                                .arg(text));
        },
        Qt::QueuedConnection);
    connect(&undoStack, &QUndoStack::indexChanged, this, [this] { ++treeEdits; });
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(100);
    connect(&retryTimer, &QTimer::timeout, this, &Document::runDeferredTicks);
}

Document::~Document()
{
    // The commands keep items of the tree's notes; they go while the tree is whole.
    undoStack.clear();
    delete model;
    delete root;
}

QTimer* Document::timer(int which)
{
    QTimer* timers[] = {&watchTimer, &autoSaveTimer, &syncTimer};
    return timers[which];
}

QString Document::titleBase() const
{
    return QCoreApplication::translate("MainWindow", "Kestrelbook - ") + settings.database;
}

bool Document::lockWorkspace(QString* why)
{
    const QString path = QDir::current().absoluteFilePath(lockFileName);
    const bool leftBehind = QFileInfo::exists(path);
    auto lock = std::make_unique<QLockFile>(path);
    // Held for as long as the program runs, so it never goes stale by age; one left by a copy
    // that is no longer running is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        lastRunEndedBadly = leftBehind;
        workspaceLock = std::move(lock);
        return true;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // A workspace where no lock can be made (a read-only folder) is still opened.
        qWarning().noquote() << "could not lock the workspace:" << path;
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    lock->getLockInfo(&pid, &host, &application);
    const QString other =
        tr("another copy of Kestrelbook (process %1 on %2)").arg(QString::number(pid), host);
    *why = tr("%1 has this workspace open.").arg(other);
    prompt::critical(tr("Kestrelbook is already running"),
                     tr("The workspace %1 is open in %2.\n\nUse that window, or close it and "
                        "start again: two copies would save over each other's notes.")
                         .arg(QDir::currentPath(), other));
    return false;
}

Document::Start Document::start(QString* why)
{
    if (!lockWorkspace(why))
        return Start::AnotherCopyRuns;
    // A pipe in its place would hold the start for ever; it counts as a file that cannot open.
    if (const QString reason = notRegularFileReason(lastDocumentFile); !reason.isEmpty()) {
        qWarning().noquote() << lastDocumentFile << reason;
        return Start::NoTreeDocument;
    }
    // A kbk.ini that is there but cannot be read names nothing: taken for a missing one, it
    // would have a default tree document written in the place of the one it names.
    QByteArray lastDocument;
    if (QString reason; !filewriter::readWhole(lastDocumentFile, lastDocument, &reason)) {
        if (filewriter::nothingAt(lastDocumentFile))
            *why = tr("there is no kbk.ini in %1 to name one. Run kestrelbook-start for a ready "
                      "workspace, or put the path of a tree document into kbk.ini and start "
                      "again.")
                       .arg(QDir::currentPath());
        else
            *why = tr("kbk.ini in %1 could not be read: %2. Nothing was written; mend it, or put "
                      "the path of a tree document into a new kbk.ini, and start again.")
                       .arg(QDir::currentPath(), reason);
        return Start::NoTreeDocument;
    }
    // Read as text: a line end written either way is one.
    settings.document_path = QString::fromUtf8(lastDocument.replace("\r\n", "\n"));

    Report report;
    settings.load_status = settings.read(&report);
    prompt::show(report);
    if (settings.load_status == 1) {
        const QString missing = settings.document_path;
        settings.document_path = "default.json";
        Report written;
        settings.write(&written);
        prompt::show(written);
        *why = tr("%1 was not found. Fill in default.json, written here, name it in kbk.ini and "
                  "start again.")
                   .arg(missing);
        return Start::NoTreeDocument;
    }
    if (settings.load_status != 0) {
        *why = tr("%1 could not be used, as the message said. Mend it and start again.")
                   .arg(settings.document_path);
        return Start::NoTreeDocument;
    }

    startPeriodic(watchTimer, settings.watch_period);
    startPeriodic(autoSaveTimer, settings.auto_save_period);
    startPeriodic(syncTimer, settings.auto_sync_period);
    connect(&autoSaveTimer, &QTimer::timeout, this, &Document::saveTmp);
    connect(&syncTimer, &QTimer::timeout, this, &Document::sync);
    connect(&watchTimer, &QTimer::timeout, this, &Document::timerWatch);
    removeLeftovers();
    return Start::Started;
}

// Only once this copy of the program holds the workspace (lockWorkspace, at the beginning of
// start()): another copy's temporary files belong to a save in progress, which would fail if
// they went.
void Document::removeLeftovers()
{
    for (const QString& path : {settings.database, settings.temp_path, files().backupRecordPath(),
                                settings.document_path})
        filewriter::removeStrayTemporaries(path);
}

// A suspension keeps the timer slots from running inside an operation; a tick that falls
// into it is deferred until the outermost suspension (or box, or read) is over.
void Document::lockTimers()
{
    busy::raise();
}

void Document::unlockTimers()
{
    busy::lower();
}

bool Document::deferredWhileBusy(DeferredTick tick)
{
    if (busy::depth() == 0)
        return false;
    deferredTicks |= tick;
    if (!retryTimer.isActive())
        retryTimer.start();
    return true;
}

void Document::runDeferredTicks()
{
    if (busy::depth() > 0) {
        retryTimer.start();
        return;
    }
    const int ticks = std::exchange(deferredTicks, 0);
    if (ticks & WatchTick)
        timerWatch();
    if (ticks & AutoSaveTick)
        saveTmp();
    if (ticks & SyncTick)
        sync();
}

QString Document::currentItemId() const
{
    const Task* current = currentTask();
    return current ? current->id() : settings.start_id;
}

persistence::DatabaseFile& Document::files()
{
    // The worker has them while a save runs.
    Q_ASSERT(!saveWorker.running());
    databaseFile.setPaths(settings.database, settings.temp_path);
    return databaseFile;
}

bool Document::databaseChangedOutside()
{
    return files().changedOutside({settings.database_time, settings.database_size});
}

void Document::recordDatabaseStamp(const persistence::Stamp& stamp)
{
    settings.database_time = stamp.time;
    settings.database_size = stamp.size;
}

// Every failed save says what failed and why, what became of the database file, where the
// changes are now, and what to do.
void Document::reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice,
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

bool Document::backupWritten(const persistence::BackupResult& backup, bool always)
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

bool Document::databaseReplaced(const persistence::SaveOutcome& outcome)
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
int Document::ask(Work work)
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

bool Document::waitFor(int ticket, bool userInput)
{
    ++answers[ticket].waiting;
    waitUntil([&] { return answers.value(ticket).done; }, userInput);
    Answer& answer = answers[ticket];
    const bool result = answer.result;
    if (--answer.waiting == 0)
        answers.remove(ticket);
    return result;
}

void Document::editorChanged()
{
    ++editorChanges;
}

void Document::waitUntilIdle()
{
    waitUntil([this] { return !working && requests.isEmpty(); }, true);
}

// The window goes on meanwhile, with a look at the worker every few milliseconds: its end is
// taken from there rather than from its event alone (see BackgroundSave::collect).
void Document::waitUntil(const std::function<bool()>& condition, bool userInput)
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

void Document::runNextRequest()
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

void Document::endRequest(int ticket, bool result)
{
    const auto answer = answers.find(ticket);
    if (answer != answers.end()) {
        answer->done = true;
        answer->result = result;
    }
    working = false;
    runNextRequest();
}

persistence::SaveJob Document::snapshotJob(persistence::SaveJob::Steps steps)
{
    storeEditor();
    persistence::SaveJob job;
    job.tree = snapshotOf(root, usedSnapshot);
    job.discard = std::move(usedSnapshot);
    job.steps = steps;
    job.expectedSize = qMax(lastPrintedSize, settings.database_size);
    job.recorded = {settings.database_time, settings.database_size};
    job.beforeFiles = beforeSaveWork;
    return job;
}

void Document::inBackground(persistence::SaveJob job, persistence::BackgroundSave::Done then)
{
    saveWorker.start(files(), std::move(job),
                     [this, then = std::move(then)](persistence::SaveJob& job,
                                                    const persistence::SaveOutcome& outcome) {
                         lastPrintedSize = outcome.printedSize;
                         const auto keep = qScopeGuard([&] { usedSnapshot = std::move(job.tree); });
                         then(job, outcome);
                     });
}

void Document::autoSaveSteps(const Done& done)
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

void Document::saveSteps(bool askOnOutsideChange, const Done& done)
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
            done(true);
        });
}

void Document::savedTree(const persistence::SaveJob& job, const Counts& before)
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
        undoStack.setClean();
    }
    // Without an edit meanwhile the notes just saved were all that had changed; a walk of a
    // large tree is left for when there was one.
    const bool editedMeanwhile = treeEdited || editorChanges != before.editorChanges;
    emit saveAvailable(editedMeanwhile && (typed || treeEdited || root->anyChanged()));
}

void Document::saveTmp()
{
    if (deferredWhileBusy(AutoSaveTick))
        return;
    if (!model->isLoaded())
        return;
    waitFor(ask(Work::AutoSave));
}

bool Document::saveXml(bool askOnOutsideChange)
{
    if (!model->isLoaded())
        return true;
    return waitFor(ask(askOnOutsideChange ? Work::Save : Work::SaveOver));
}

// Input waits until the window goes, so that nothing is typed into a tree already saved; a long
// wait, behind a large save that was running, shows that the program is at work.
bool Document::exitSave()
{
    if (!model->isLoaded())
        return true;
    const TimerSuspension suspension(this);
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

bool Document::mayClose()
{
    // A failed save must not take the edits with it: the window stays unless the user says
    // otherwise.
    if (!exitSaveDone && !exitSave() &&
        !prompt::askYesNo(prompt::Icon::Warning, tr("Save failed"),
                          tr("The tree could not be saved, as the previous message says.\n\n"
                             "Quit without saving?\nNo keeps the window open, so that you can "
                             "save again once the cause is mended."),
                          false))
        return false;
    exitSaveDone = true;
    // Nothing more is saved, synchronised or asked while the window goes.
    for (QTimer* timer : {&watchTimer, &autoSaveTimer, &syncTimer, &retryTimer})
        timer->stop();
    deferredTicks = 0;
    // Written while the window is there, so that a failure is told as the other failed saves
    // are, with the tree still in view.
    writeTreeDocument();
    return true;
}

void Document::finish()
{
    waitUntilIdle();
    if (!exitSaveDone)
        exitSave();
    exitSaveDone = true;
    writeTreeDocument();
}

void Document::writeTreeDocument()
{
    // Only a tree document that was read is written back, once; the current item is the one to
    // start at next time.
    if (settings.load_status != 0 || treeDocumentWritten)
        return;
    treeDocumentWritten = true;
    settings.start_id = currentItemId();
    Report report;
    settings.write(&report);
    prompt::show(report);
}

void Document::timerWatch()
{
    if (deferredWhileBusy(WatchTick))
        return;
    const TimerSuspension suspension(this);
    watch();
}

void Document::watch()
{
    if (!model->isLoaded())
        return;
    waitFor(ask(Work::Watch));
}

void Document::watchSteps(const Done& done)
{
    // Without a tree read from the file there is nothing to compare, keep or save over it;
    // the reload action reads it again.
    if (!model->isLoaded() || !databaseChangedOutside())
        return done(true);
    const persistence::Stamp now = persistence::stampOf(settings.database);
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
                QString keptAs;
                if (const filewriter::Result kept = files().keepDatabaseCopy(&keptAs); !kept) {
                    reportFailedSave(tr("The other program's version could not be kept as a "
                                        "copy, so it was not saved over:\n%1")
                                         .arg(kept.reason),
                                     true, makeRoom());
                    return done(false);
                }
                return saveSteps(false, done);
            }
            reloadTree(currentItemId());
            done(true);
        });
}

void Document::reloadTree(const QString& itemId)
{
    const TimerSuspension suspension(this);
    files().checkBackupBeforeRead();
    // The commands' records refer to the tree that is about to go.
    undoStack.clear();
    Report report;
    if (!recoverFromBackup(report))
        model->readXml(&report);
    prompt::show(report);
    emit reloaded(itemId);
}

bool Document::recoverFromBackup(Report& report)
{
    if (!std::exchange(lastRunEndedBadly, false) || !files().backupHoldsChanges())
        return false;
    const QString database = settings.database;
    const QString backup = settings.temp_path;
    // The backup's tree is what the database file held when it was read, with the edits since.
    // What the file got after that (a sync, say) is kept beside it before the tree goes over
    // it; so is the file whenever that cannot be told.
    const std::optional<persistence::Stamp> madeAgainst = files().backupMadeAgainst();
    const bool keepDatabase = !madeAgainst || *madeAgainst != persistence::stampOf(database);
    QString question = tr("Kestrelbook did not end properly last time, and the backup %1 holds "
                          "changes that %2 lacks.\n\nOpen the backup's tree? It goes into %2 at "
                          "the next save.")
                           .arg(backup, database);
    if (!madeAgainst)
        question += "\n" + tr("Whether %1 changed after the backup was made cannot be told, so Yes "
                              "first keeps %1 as it is, under a dated name beside it.")
                               .arg(database);
    else if (keepDatabase)
        question += "\n" + tr("%1 changed after the backup was made (a sync, say), so Yes first "
                              "keeps %1 as it is, under a dated name beside it.")
                               .arg(database);
    question += "\n" + tr("No opens %1 as it is and keeps the backup under a dated name beside "
                          "the backup.")
                           .arg(database);
    const bool accepted =
        prompt::askYesNo(prompt::Icon::Question, tr("Recover unsaved changes"), question, true);
    QString keptAs;
    if (accepted && keepDatabase) {
        if (const filewriter::Result kept = files().keepDatabaseCopy(&keptAs); !kept) {
            prompt::critical(tr("Recover unsaved changes"),
                             tr("%1 could not be kept as a copy, so the backup's tree was not "
                                "opened:\n%2\n\n%1 is opened as it is, and the backup is kept "
                                "as with No.")
                                 .arg(database, kept.reason));
            keepBackupAside();
            return false;
        }
        emit told(tr("%1, as it was at the start, is kept as %2.").arg(database, keptAs));
    }
    if (!accepted) {
        keepBackupAside();
        return false;
    }
    // Read as if it were the database; the stamp recorded must stay the database's own.
    settings.database = backup;
    const bool failed = model->readXml(&report);
    settings.database = database;
    recordDatabaseStamp(persistence::stampOf(database));
    if (failed)
        return false;
    files().backupTakenIn();
    // Not in the database yet: the tree has something to save.
    root->data->changed = true;
    emit saveAvailable(true);
    return true;
}

// Kept now, while the answer that keeps it is fresh, rather than by a backup write later; a
// rename that fails is tried again then, and told if it fails again.
void Document::keepBackupAside()
{
    QString keptAs;
    QString error;
    if (files().keepBackup(&keptAs, &error))
        emit told(tr("The backup %1 is kept as %2.").arg(settings.temp_path, keptAs));
    else
        qWarning().noquote() << "could not keep the backup" << settings.temp_path << "as" << keptAs
                             << ":" << error;
}

void Document::reload()
{
    // The tree stays until the saves asked for before the reload are over.
    waitUntilIdle();
    reloadTree(currentItemId());
}

bool Document::hasUnsavedChanges() const
{
    return !undoStack.isClean() || root->anyChanged();
}

bool Document::mayDiscardChanges()
{
    // What a running save writes is not lost; the question is about what is left after it.
    waitUntilIdle();
    storeEditor();
    return !model->isLoaded() || !hasUnsavedChanges() ||
           prompt::askYesNo(prompt::Icon::Warning, tr("Reload"),
                            tr("The changes made since the last save are lost when the tree is "
                               "read again from %1.\n\nReload anyway?")
                                .arg(settings.database),
                            false);
}

bool Document::open()
{
    const TimerSuspension suspension(this);
    // Leaving a document saves it as the exit does; the backup file alone would be
    // overwritten by the next document's tree.
    if (!saveXml(true)) {
        prompt::warning(tr("Open"), tr("The tree of %1 could not be saved, so it stays open.\n"
                                       "Save it first, then open the other tree document.")
                                        .arg(settings.database));
        return false;
    }
    // A save asked for meanwhile belongs to this tree's files; it ends before they are left.
    waitUntilIdle();
    // The changed ids in it are what the next sync sends; they must not be lost with it.
    settings.start_id = currentItemId();
    Report written;
    if (settings.write(&written)) {
        prompt::show(written);
        prompt::warning(tr("Open"), tr("%1 could not be saved, so it stays open.\nMend the "
                                       "cause, then open the other tree document.")
                                        .arg(settings.document_path));
        return false;
    }
    const QString path = prompt::openFileName(
        parent(), QCoreApplication::translate("MainWindow", "Open tree document"), ".",
        QCoreApplication::translate("MainWindow", "json Files (*.json)"));
    if (path.isEmpty())
        return false;
    settings.document_path = path;
    if (const filewriter::Result result = filewriter::replaceFile(lastDocumentFile, path.toUtf8());
        !result)
        prompt::warning(tr("Open"), tr("%1 could not be written: %2\nThe next start opens the "
                                       "tree document it named before.")
                                        .arg(QString(lastDocumentFile), result.reason));
    Report report;
    settings.read(&report);
    prompt::show(report);
    reloadTree(settings.start_id);
    emit titleChanged(titleBase());
    return true;
}

void Document::sync()
{
    if (deferredWhileBusy(SyncTick))
        return;
    const TimerSuspension suspension(this);
    // The script must see the tree: after a failed save (its box has said why) it would work
    // on the old file, and the changed ids wait for the next run.
    if (!saveXml(true)) {
        emit synced(false, tr("the tree could not be saved, so the script did not run"));
        return;
    }
    // Nor may a save asked for meanwhile write the file under the script's hands.
    waitUntilIdle();

    const QString folder = QFileInfo(settings.database).absolutePath();
    const QString script = folder + "/sync.bat";
    const QString argument = syncscript::argument(
        syncscript::computerName(QProcessEnvironment::systemEnvironment()), settings.changed_id);
    auto cannotRun = [&](const QString& reason = QString()) {
        prompt::critical(tr("Sync error ! "), reason.isEmpty()
                                                  ? tr(" Cannot run %1\n").arg(script)
                                                  : tr(" Cannot run %1 %2\n").arg(script, reason));
        emit synced(false, tr("cannot run %1").arg(script));
    };
    const QString log = QFileInfo(syncLog).absoluteFilePath();
    // The interpreter starts even without a script it can read, and fails inside it; that is
    // no run. A pipe in its place would make the interpreter wait for ever.
    if (const QString reason = notRegularFileReason(script); !reason.isEmpty()) {
        cannotRun(reason);
        return;
    }
    if (const QFileInfo scriptFile(script); !scriptFile.isFile() || !scriptFile.isReadable()) {
        cannotRun();
        return;
    }
    if (syncscript::argumentTooLong(script, argument)) {
        prompt::critical(
            tr("Sync error ! "),
            tr(" Cannot run %1: its argument, the list of %2 changed items, is "
               "longer than this system passes to a program.\nThe list was kept "
               "(\"changed_id\" in %3).\n")
                .arg(script, QString::number(settings.changed_id.size()), settings.document_path));
        emit synced(false, tr("the list of changed items is too long to hand to %1").arg(script));
        return;
    }

    const syncscript::Run run = syncscript::run(folder, script, argument, [this](int poll) {
        emit titleChanged(
            poll == 0 ? tr("Starting")
                      : tr("%1 [syncing %2]").arg(titleBase(), syncscript::spinnerFrame(poll)));
    });
    if (!run.started) {
        cannotRun();
        return;
    }
    emit titleChanged(tr("%1 [synced]").arg(titleBase()));

    const QString output = syncscript::outputText(run.output);
    if (!syncscript::appendLog(syncLog,
                               syncscript::logEntry(QDateTime::currentDateTime(), output))) {
        emit titleChanged(tr("%1 [sync error]").arg(titleBase()));
        prompt::critical(tr("Error ! "), tr(" Cannot write kbk.log\n"));
        emit synced(false, tr("cannot write the log %1").arg(log));
        return;
    }

    // Exit code 1 means the script could not finish; its ids go along with the next run.
    if (run.exitCode != 1)
        settings.changed_id.clear();
    if (run.exitCode != 0) {
        emit titleChanged(tr("%1 [sync error]").arg(titleBase()));
        // A long output would make a box taller than the screen; the log has all of it.
        prompt::critical(tr("Error ! "),
                         tr(" Ошибка синхронизация. Код ошибки:%1\n%2\n смотри sync.log\n")
                             .arg(QString::number(run.exitCode), syncscript::shownOutput(output)));
        emit synced(false, tr("the script ended with code %1; its output is in %2")
                               .arg(QString::number(run.exitCode), log));
    } else {
        emit synced(true, QString());
    }
    qCDebug(kbkDebug) << "----------";
    qCDebug(kbkDebug).noquote() << output;

    watch();
    offerConflictSearch(syncscript::conflictCopies(output));
}

void Document::offerConflictSearch(const QStringList& copies)
{
    // Once the tree holds the merged file: a tree kept instead has no copies to find.
    if (copies.isEmpty() || !std::any_of(copies.cbegin(), copies.cend(), treeHoldsTitle))
        return;
    QStringList shown = copies.mid(0, shownConflictCopies);
    if (copies.size() > shownConflictCopies)
        shown << tr("... and %1 more (listed in kbk.log)")
                     .arg(QString::number(copies.size() - shownConflictCopies));
    const bool search = prompt::askYesNo(
        prompt::Icon::Question, tr("Synchronisation"),
        tr("Notes were changed differently on both computers. Each keeps this computer's version "
           "in its place; the other computer's stands right after it as a conflict copy. "
           "Conflict copies made: %1\n\n%2\n\nKeep what you want of each pair and remove the "
           "other note. Search for the copies now?")
            .arg(QString::number(copies.size()), shown.join('\n')),
        true);
    if (search)
        emit searchRequested(syncscript::conflictSearchText(copies));
}

void Document::removeTask(const QModelIndex& index)
{
    const TimerSuspension suspension(this);
    const Task* parent = model->taskFromIndex(index.parent());
    // Told before the tree changes: nothing may hold on to items while a box is open.
    if (parent->data->items.size() > 1)
        prompt::information(tr("Info1"), tr("The note is removed from every place where its "
                                            "parent stands, so that all of them stay alike."));
    const QStringList noteIds = noteIdsAtOrBelow(parent->itemsRemovedWith(index.row()));
    std::unique_ptr<TreeCommand> command =
        record(tr("remove “%1”").arg(model->taskFromIndex(index)->data->name),
               [&] { model->removeTask(index); });
    if (!command)
        return;
    // Only the folders of notes that left the tree with this command go, once it is over, and
    // only as far as an undo can bring them back from.
    command->folders = setAsideImageFoldersOfRemovedNotes(noteIds, [](const QString& question) {
        return prompt::askYesNo(prompt::Icon::Warning, QString(), question, true);
    });
    undoStack.push(command.release());
}

std::unique_ptr<TreeCommand> Document::record(const QString& text,
                                              const std::function<void()>& change)
{
    if (model->isRecording()) {
        change();
        return nullptr;
    }
    auto command = std::make_unique<TreeCommand>(this, text);
    model->record(&command->journal);
    const auto stop = qScopeGuard([this] { model->record(nullptr); });
    change();
    if (command->journal.isEmpty())
        return nullptr;
    return command;
}

void Document::run(const QString& text, const std::function<void()>& change)
{
    if (std::unique_ptr<TreeCommand> command = record(text, change))
        undoStack.push(command.release());
}

void Document::replay(TreeCommand& command, bool forward)
{
    const TimerSuspension suspension(this);
    // What the user typed belongs to the tree before the command; the note may leave it.
    storeEditor();
    if (forward) {
        model->redo(command.journal);
        for (SetAsideFolder& folder : command.folders)
            if (!setAsideFolderAgain(folder))
                qWarning().noquote() << "could not set aside" << folder.path << "again";
    } else {
        model->undo(command.journal);
        for (SetAsideFolder& folder : command.folders)
            if (!bringBackFolder(folder))
                qWarning().noquote()
                    << "could not bring back" << folder.path << "from" << folder.keptAt;
    }
    // An undo is a change like any other: it is shown, saved and synchronised.
    const QList<Task*> places = command.journal.places(root);
    model->markChanged(places);
    for (const Task* place : places)
        if (const QString id = place->id(); !settings.changed_id.contains(id))
            settings.changed_id.append(id);
    emit replayed(places.value(0));
    emit saveAvailable(true);
}

bool Document::linkRefused(const QModelIndex& parent, const QModelIndex& source)
{
    // A link copies the whole subtree under every item of the parent's note, so links to links
    // can grow the tree past what can be shown or saved; such a link is refused before
    // anything changes.
    if (!parent.isValid() || !source.isValid() ||
        linkStaysWithinBounds(root, model->taskFromIndex(parent), model->taskFromIndex(source)))
        return false;
    prompt::warning(tr("Link"),
                    tr("The link was not made: the tree would then hold more than %1 "
                       "items or go more than %2 levels deep, beyond what can be "
                       "shown and saved.")
                        .arg(QString::number(maxTreeItems), QString::number(maxTreeDepth)));
    return true;
}

QModelIndex Document::moveTaskRight(const QModelIndex& index)
{
    const TimerSuspension suspension(this);
    Report report;
    QModelIndex moved;
    run(tr("move right “%1”").arg(model->taskFromIndex(index)->data->name),
        [&] { moved = model->moveTaskRight(index, &report); });
    prompt::show(report);
    return moved;
}
