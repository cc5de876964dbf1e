#include "mainwindow.h"

#include "busy.h"
#include "databasefile.h"
#include "filewriter.h"
#include "itemview.h"
#include "prompt.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTextBrowser>
#include <QTextDocument>
#include <utility>

#include <tinyxml2.h>

namespace
{

// Every failed save says what failed and why, what became of the database file, where the
// changes are now, and what to do.
void reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice,
                      bool databaseTouched = false)
{
    const QString where =
        backupHoldsTree
            ? "the whole tree, with your changes, is in the backup file " + settings.temp_path
            : "the changes since the last save are only in the program";
    const QString database =
        databaseTouched ? " was replaced, but the new file could not be confirmed on disk; "
                        : " was left as it was; ";
    prompt::critical("Save failed", what + "\n\nThe database file " + settings.database + database +
                                        where + ".\n" + advice);
}

const char* const makeRoom = "Make room on the disk or make the folder writable, then save again.";

QByteArray treeBytes(const TaskModel* model)
{
    return filewriter::textFileBytes(model->toXml());
}

// Reports every failure of the checks and the replacement.
bool replaceDatabase(const QByteArray& bytes)
{
    const persistence::Result replaced = persistence::replaceDatabase(bytes);
    if (replaced)
        return true;
    if (replaced.xmlError == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        reportFailedSave("The tree is nested too deeply to be read again " + replaced.reason +
                             ", so it was not put in place of the database file.",
                         true,
                         "Move the most deeply nested items up (to the left) until no branch is "
                         "more than about 90 levels deep, then save again.");
    } else if (replaced.xmlError != 0) {
        reportFailedSave("The backup file " + settings.temp_path +
                             " does not read back as a tree " + replaced.reason +
                             ", so it was not put in place of the database file.",
                         false, "Save again.");
    } else {
        reportFailedSave("Could not replace the database file " + settings.database + ":\n" +
                             replaced.reason,
                         true, makeRoom, replaced.databaseTouched);
    }
    return false;
}

} // namespace

// A suspension keeps the timer slots from running inside an operation; a tick that falls
// into it is deferred until the outermost suspension (or box, or read) is over.
void MainWindow::lockTimers()
{
    QMutexLocker locker(&timersMutex);
    busy::raise();
}

void MainWindow::unlockTimers()
{
    QMutexLocker locker(&timersMutex);
    busy::lower();
}

bool MainWindow::deferredWhileBusy(DeferredTick tick)
{
    if (busy::depth() == 0)
        return false;
    deferredTicks |= tick;
    if (!retryTimer.isActive())
        retryTimer.start();
    return true;
}

void MainWindow::runDeferredTicks()
{
    if (busy::depth() > 0) {
        retryTimer.start();
        return;
    }
    const int ticks = std::exchange(deferredTicks, 0);
    if (ticks & WatchTick)
        onTimerWatch();
    if (ticks & AutoSaveTick)
        onSaveTmp();
    if (ticks & SyncTick)
        onSync();
}

bool MainWindow::writeBackup(const QByteArray& bytes, bool always)
{
    const persistence::BackupResult backup = persistence::writeBackup(bytes, root->anyChanged());
    if (!backup.keptAs.isEmpty())
        prompt::warning("Backup kept", "The backup file " + settings.temp_path +
                                           " held changes that the database file " +
                                           settings.database + " never got. It was kept as " +
                                           backup.keptAs + ".");
    if (backup) {
        backupFailureShown = false;
        return true;
    }
    qWarning() << "could not write" << settings.temp_path << backup.reason;
    // The auto-save tells once, not at every period, until a backup gets through again.
    if (always || !backupFailureShown)
        reportFailedSave("Could not write the backup file " + settings.temp_path + ":\n" +
                             backup.reason,
                         false, makeRoom);
    backupFailureShown = true;
    return false;
}

void MainWindow::onSaveTmp()
{
    if (deferredWhileBusy(AutoSaveTick))
        return;
    // A backup of a tree that was never read would be the bare root, over one that may hold
    // the user's changes.
    if (!model->isLoaded())
        return;
    const TimerSuspension suspension(this);
    itemView->onSaveEditor(treeView.currentTask());
    writeBackup(treeBytes(model), false);
}

void MainWindow::onSaveXml()
{
    saveXml(true);
}

bool MainWindow::saveXml(bool askOnOutsideChange)
{
    // Without a tree read from the file there is nothing to save, and nothing may be written
    // over the backup or the database.
    if (!model->isLoaded())
        return true;
    const TimerSuspension suspension(this);
    itemView->onSaveEditor(treeView.currentTask());

    // The changed flags and the editor's undo history are cleared only once the tree is
    // safely on disk, so that a failed save leaves everything to be saved again.
    const QByteArray bytes = treeBytes(model);
    bool saved = false;
    if (!writeBackup(bytes, true)) {
        // Its box has said why; the database file was not touched.
    } else if (persistence::databaseHolds(bytes)) {
        saved = true;
    } else if (askOnOutsideChange && persistence::databaseChangedOutside()) {
        // Another program wrote the file since: the watch asks whose version wins, and its
        // No answer comes back here to save over the file.
        watch();
        return model->isLoaded() && !root->anyChanged() && !persistence::databaseChangedOutside();
    } else {
        saved = replaceDatabase(bytes);
    }

    if (saved) {
        itemView->modifiedMark = false;
        QTextDocument* document = itemView->textEdit->document();
        document->setUndoRedoEnabled(false);
        document->setUndoRedoEnabled(true);
        model->clearChanged();
    }
    saveAction->setEnabled(!saved || root->anyChanged());
    return saved;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A failed save must not take the edits with it: the window stays unless the user says
    // otherwise.
    if (!exitSaveDone && !saveXml(true) &&
        !prompt::askYesNo(prompt::Icon::Warning, "Save failed",
                          "The tree could not be saved, as the previous message says.\n\n"
                          "Quit without saving?\nNo keeps the window open, so that you can "
                          "save again once the cause is mended.",
                          false)) {
        event->ignore();
        return;
    }
    exitSaveDone = true;
    QMainWindow::closeEvent(event);
}

void MainWindow::onTimerWatch()
{
    if (deferredWhileBusy(WatchTick))
        return;
    const TimerSuspension suspension(this);
    watch();
}

void MainWindow::watch()
{
    // Without a tree read from the file there is nothing to compare, keep or save over it;
    // the reload action reads it again.
    if (!model->isLoaded())
        return;
    const TimerSuspension suspension(this);
    if (!persistence::databaseChangedOutside())
        return;
    const QFileInfo now(settings.database);
    const QDateTime currentTime = now.lastModified();
    qDebug() << settings.database_time;
    qDebug() << currentTime;

    itemView->onSaveEditor(treeView.currentTask());
    // Without the backup the question would promise one that is not there, and Yes would
    // drop the edits; the next check asks again.
    const QByteArray bytes = treeBytes(model);
    if (!writeBackup(bytes, true))
        return;

    const QString recorded = settings.database_time.toString(Qt::TextDate);
    const QString current = currentTime.toString(Qt::TextDate);
    if (persistence::databaseHolds(bytes)) {
        settings.database_time = currentTime;
        settings.database_size = now.size();
        prompt::information(QString(), "Изменилась дата " + settings.database + "\nc  " + recorded +
                                           "\nна " + current + "\n" +
                                           "Содержимое - неизменно\nРезервная копия "
                                           "сохранена в temp.xml");
        return;
    }

    const QString question = "Файл " + settings.database + "\nот " + recorded +
                             "\n был изменен другой программой!" + "\nв " + current + "\n" +
                             "Резервная копия сохранена в temp.xml \n\nПринять изменения?";
    if (!prompt::askYesNo(prompt::Icon::Information, QString(), question, true)) {
        saveXml(false);
        return;
    }
    const Task* currentItem = treeView.currentTask();
    reloadTree(currentItem ? currentItem->id() : QString());
}

void MainWindow::reloadTree(const QString& itemId)
{
    const TimerSuspension suspension(this);
    // The reset leaves no row current, and taking one records it in start_id; that must name
    // what was current before.
    const QString startId = settings.start_id;
    persistence::checkBackupBeforeRead();
    Report report;
    model->readXml(&report);
    prompt::show(report);
    qDebug() << "inv:proxyModel->invalidate()";
    if (proxyModel)
        proxyModel->invalidate();
    settings.start_id = startId;
    // Without a tree there is no note to edit.
    itemView->setEnabled(model->isLoaded());
    if (!model->isLoaded())
        itemView->onLoadEditor(nullptr);
    treeView.focus2(itemId);
}

void MainWindow::onReload()
{
    itemView->passwordEdit->setText(QString());
    reloadTree(settings.start_id);
    showElapsedAction->setChecked(settings.elapsed_time);
    showPlannedAction->setChecked(settings.planned_time);
}
