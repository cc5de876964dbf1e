#include "document.h"

#include "busy.h"
#include "filewriter.h"
#include "inputlimits.h"
#include "prompt.h"
#include "report.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <climits>
#include <utility>

namespace
{

void startPeriodic(QTimer& timer, int periodSeconds)
{
    // A period past the timer's 32-bit millisecond range is unsupported; it is held at the
    // longest one rather than overflowing into a short or negative interval.
    if (periodSeconds != 0)
        timer.start(int(qMin(qint64(periodSeconds) * 1000, qint64(INT_MAX))));
}

const char* const lastDocumentFile = "kbk.ini";

const char* const lockFileName = "kestrelbook.lock";

} // namespace

Document::Document(QObject* parent)
    : QObject(parent), root(new Task("root", 0, 0)), model(new TaskModel(root)),
      treeHistory(root, model), saves(root, model, treeHistory.stack()),
      syncRun(&saves, [this] { return titleBase(); })
{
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
    treeHistory.storeEditor = [this] { storeEditor(); };
    treeHistory.endTyping = [this] { endTyping(); };
    saves.storeEditor = [this] { storeEditor(); };
    saves.currentTask = [this] { return currentTask(); };
    saves.editorEdited = [this] { return editorEdited(); };
    saves.reloadTree = [this] { reloadTree(currentItemId()); };
    connect(&treeHistory, &TreeHistory::replayed, this, &Document::replayed);
    connect(&treeHistory, &TreeHistory::cleared, this, &Document::historyCleared);
    connect(&treeHistory, &TreeHistory::saveAvailable, this, &Document::saveAvailable);
    connect(&saves, &SaveQueue::saved, this, &Document::saved);
    connect(&saves, &SaveQueue::saveAvailable, this, &Document::saveAvailable);
    connect(&syncRun, &SyncRun::titleChanged, this, &Document::titleChanged);
    connect(&syncRun, &SyncRun::synced, this, &Document::synced);
    connect(&syncRun, &SyncRun::searchRequested, this, &Document::searchRequested);
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(100);
    connect(&retryTimer, &QTimer::timeout, this, &Document::runDeferredTicks);
}

Document::~Document()
{
    // The commands keep items of the tree's notes; they go while the tree is whole.
    treeHistory.stack()->clear();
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

Outcome Document::lockWorkspace()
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
        return Outcome::success();
    }
    if (lock->error() != QLockFile::LockFailedError) {
        // A workspace where no lock can be made (a read-only folder) is still opened.
        qWarning().noquote() << "could not lock the workspace:" << path;
        return Outcome::success();
    }
    qint64 pid = 0;
    QString host;
    QString application;
    lock->getLockInfo(&pid, &host, &application);
    const QString other =
        tr("another copy of Kestrelbook (process %1 on %2)").arg(QString::number(pid), host);
    prompt::critical(tr("Kestrelbook is already running"),
                     tr("The workspace %1 is open in %2.\n\nUse that window, or close it and "
                        "start again: two copies would save over each other's notes.")
                         .arg(QDir::currentPath(), other));
    return Outcome::failure(tr("%1 has this workspace open.").arg(other));
}

namespace
{

Document::StartOutcome notStarted(Document::Start state, const QString& reason = {})
{
    Document::StartOutcome outcome;
    outcome.ok = false;
    outcome.reason = reason;
    outcome.state = state;
    return outcome;
}

} // namespace

Document::StartOutcome Document::start()
{
    if (const Outcome locked = lockWorkspace(); !locked)
        return notStarted(Start::AnotherCopyRuns, locked.reason);
    // A pipe in its place would hold the start for ever; it counts as a file that cannot open.
    if (const QString reason = notRegularFileReason(lastDocumentFile); !reason.isEmpty()) {
        qWarning().noquote() << lastDocumentFile << reason;
        return notStarted(Start::NoTreeDocument);
    }
    // A kbk.ini that is there but cannot be read names nothing: taken for a missing one, it
    // would have a default tree document written in the place of the one it names.
    filewriter::Contents lastDocument = filewriter::readWhole(lastDocumentFile);
    if (!lastDocument) {
        if (filewriter::nothingAt(lastDocumentFile))
            return notStarted(Start::NoTreeDocument,
                              tr("there is no kbk.ini in %1 to name one. Run kestrelbook-start "
                                 "for a ready workspace, or put the path of a tree document into "
                                 "kbk.ini and start again.")
                                  .arg(QDir::currentPath()));
        return notStarted(Start::NoTreeDocument,
                          tr("kbk.ini in %1 could not be read: %2. Nothing was written; mend it, "
                             "or put the path of a tree document into a new kbk.ini, and start "
                             "again.")
                              .arg(QDir::currentPath(), lastDocument.reason));
    }
    // Read as text: a line end written either way is one.
    settings.document_path = QString::fromUtf8(lastDocument.bytes.replace("\r\n", "\n"));

    Report report;
    settings.load_status = settings.read(&report);
    prompt::show(report);
    if (settings.load_status == Settings::DocumentMissing) {
        const QString missing = settings.document_path;
        settings.document_path = "default.json";
        Report written;
        settings.write(&written);
        prompt::show(written);
        return notStarted(Start::NoTreeDocument,
                          tr("%1 was not found. Fill in default.json, written here, name it in "
                             "kbk.ini and start again.")
                              .arg(missing));
    }
    if (settings.load_status != Settings::Loaded)
        return notStarted(Start::NoTreeDocument,
                          tr("%1 could not be used, as the message said. Mend it and start again.")
                              .arg(settings.document_path));

    startPeriodic(watchTimer, settings.watch_period);
    startPeriodic(autoSaveTimer, settings.auto_save_period);
    startPeriodic(syncTimer, settings.auto_sync_period);
    connect(&autoSaveTimer, &QTimer::timeout, this, &Document::saveTmp);
    connect(&syncTimer, &QTimer::timeout, this, &Document::sync);
    connect(&watchTimer, &QTimer::timeout, this, &Document::timerWatch);
    removeLeftovers();
    return {};
}

// Only once this copy of the program holds the workspace (lockWorkspace, at the beginning of
// start()): another copy's temporary files belong to a save in progress, which would fail if
// they went.
void Document::removeLeftovers()
{
    for (const QString& path : {settings.database, settings.temp_path,
                                saves.files().backupRecordPath(), settings.document_path})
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

void Document::saveTmp()
{
    if (deferredWhileBusy(AutoSaveTick))
        return;
    saves.autoSave();
}

bool Document::mayClose()
{
    // A failed save must not take the edits with it: the window stays unless the user says
    // otherwise.
    if (!exitSaveDone && !saves.exitSave() &&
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
    saves.waitUntilIdle();
    if (!exitSaveDone)
        saves.exitSave();
    exitSaveDone = true;
    writeTreeDocument();
}

void Document::writeTreeDocument()
{
    // Only a tree document that was read is written back, once; the current item is the one to
    // start at next time.
    if (settings.load_status != Settings::Loaded || treeDocumentWritten)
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
    const busy::Scope busy;
    watch();
}

void Document::reloadTree(const QString& itemId)
{
    const busy::Scope busy;
    saves.files().checkBackupBeforeRead();
    // The commands' records refer to the tree that is about to go.
    treeHistory.clear();
    Report report;
    if (recoverFromBackup(report)) {
        saves.treeRead(false);
    } else if (const TreeRead read = model->readXml(settings.database, &report)) {
        SaveQueue::recordDatabaseStamp(read.stamp);
        saves.treeRead(true);
    }
    prompt::show(report);
    emit reloaded(itemId);
}

bool Document::recoverFromBackup(Report& report)
{
    if (!std::exchange(lastRunEndedBadly, false) || !saves.files().backupHoldsChanges())
        return false;
    const QString database = settings.database;
    const QString backup = settings.temp_path;
    // The backup's tree is what the database file held when it was read, with the edits since.
    // What the file got after that (a sync, say) is kept beside it before the tree goes over
    // it; so is the file whenever that cannot be told.
    const std::optional<FileStamp> madeAgainst = saves.files().backupMadeAgainst();
    const bool keepDatabase = !madeAgainst || *madeAgainst != stampOf(database);
    const QString question =
        !madeAgainst
            ? tr("Kestrelbook did not end properly last time, and the backup %1 holds changes "
                 "that %2 lacks.\n\nOpen the backup's tree? It goes into %2 at the next save.\n"
                 "Whether %2 changed after the backup was made cannot be told, so Yes first "
                 "keeps %2 as it is, under a dated name beside it.\nNo opens %2 as it is and "
                 "keeps the backup under a dated name beside the backup.")
        : keepDatabase
            ? tr("Kestrelbook did not end properly last time, and the backup %1 holds changes "
                 "that %2 lacks.\n\nOpen the backup's tree? It goes into %2 at the next save.\n"
                 "%2 changed after the backup was made (a sync, say), so Yes first keeps %2 as "
                 "it is, under a dated name beside it.\nNo opens %2 as it is and keeps the "
                 "backup under a dated name beside the backup.")
            : tr("Kestrelbook did not end properly last time, and the backup %1 holds changes "
                 "that %2 lacks.\n\nOpen the backup's tree? It goes into %2 at the next save.\n"
                 "No opens %2 as it is and keeps the backup under a dated name beside the "
                 "backup.");
    const bool accepted = prompt::askYesNo(prompt::Icon::Question, tr("Recover unsaved changes"),
                                           question.arg(backup, database), true);
    if (accepted && keepDatabase) {
        const persistence::Kept kept = saves.files().keepDatabaseCopy();
        if (!kept) {
            prompt::critical(tr("Recover unsaved changes"),
                             tr("%1 could not be kept as a copy, so the backup's tree was not "
                                "opened:\n%2\n\n%1 is opened as it is, and the backup is kept "
                                "as with No.")
                                 .arg(database, kept.reason));
            keepBackupAside();
            return false;
        }
        emit told(tr("%1, as it was at the start, is kept as %2.").arg(database, kept.keptAs));
    }
    if (!accepted) {
        keepBackupAside();
        return false;
    }
    // Read in the database's place; the stamp recorded stays the database's own.
    const TreeRead read = model->readXml(backup, &report);
    SaveQueue::recordDatabaseStamp(stampOf(database));
    if (!read)
        return false;
    saves.files().backupTakenIn();
    // Not in the database yet: the tree has something to save.
    root->data->changed = true;
    emit saveAvailable(true);
    return true;
}

// Kept now, while the answer that keeps it is fresh, rather than by a backup write later; a
// rename that fails is tried again then, and told if it fails again.
void Document::keepBackupAside()
{
    if (const persistence::Kept kept = saves.files().keepBackup())
        emit told(tr("The backup %1 is kept as %2.").arg(settings.temp_path, kept.keptAs));
    else
        qWarning().noquote() << "could not keep the backup" << settings.temp_path << "as"
                             << kept.keptAs << ":" << kept.reason;
}

void Document::reload()
{
    // The tree stays until the saves asked for before the reload are over.
    saves.waitUntilIdle();
    reloadTree(currentItemId());
}

bool Document::hasUnsavedChanges() const
{
    return !treeHistory.stack()->isClean() || root->anyChanged();
}

bool Document::mayDiscardChanges()
{
    // What a running save writes is not lost; the question is about what is left after it.
    saves.waitUntilIdle();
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
    const busy::Scope busy;
    // Leaving a document saves it as the exit does; the backup file alone would be
    // overwritten by the next document's tree.
    if (!saveXml(true)) {
        prompt::warning(tr("Open"), tr("The tree of %1 could not be saved, so it stays open.\n"
                                       "Save it first, then open the other tree document.")
                                        .arg(settings.database));
        return false;
    }
    // A save asked for meanwhile belongs to this tree's files; it ends before they are left.
    saves.waitUntilIdle();
    // The changed ids in it are what the next sync sends; they must not be lost with it.
    settings.start_id = currentItemId();
    Report written;
    if (!settings.write(&written)) {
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
    // Only a tree document is taken in: the exit writes the tree document back, and would
    // write it over any other file picked here.
    const Settings left = settings;
    settings.document_path = path;
    Report report;
    const Settings::LoadStatus status = settings.read(&report);
    prompt::show(report);
    if (status == Settings::DocumentUnreadable || status == Settings::DocumentMalformed ||
        (status != Settings::DocumentMissing && !Settings::holdsTreeDocument(path))) {
        settings = left;
        prompt::warning(
            tr("Open"),
            tr("%1 is not a tree document, so %2 stays open.").arg(path, settings.document_path));
        return false;
    }
    if (const filewriter::Result result = filewriter::replaceFile(lastDocumentFile, path.toUtf8());
        !result)
        prompt::warning(tr("Open"), tr("%1 could not be written: %2\nThe next start opens the "
                                       "tree document it named before.")
                                        .arg(QString(lastDocumentFile), result.reason));
    reloadTree(settings.start_id);
    emit titleChanged(titleBase());
    return true;
}

void Document::sync()
{
    if (deferredWhileBusy(SyncTick))
        return;
    syncRun.run();
}
