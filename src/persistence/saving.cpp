#include "mainwindow.h"

#include "busy.h"
#include "itemview.h"
#include "prompt.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <utility>

#include <tinyxml2.h>

namespace
{

// Every failed save says what failed and why, that the database file is as it was, where the
// changes are now, and what to do.
void reportFailedSave(const QString& what, bool backupHoldsTree, const QString& advice)
{
    const QString where =
        backupHoldsTree
            ? "the whole tree, with your changes, is in the backup file " + settings.temp_path
            : "the changes since the last save are only in the program";
    prompt::critical("Save failed", what + "\n\nThe database file " + settings.database +
                                        " was left as it was; " + where + ".\n" + advice);
}

const char* const makeRoom = "Make room on the disk or make the folder writable, then save again.";

// Whether the database file differs in time or size from what this program last read or wrote;
// times in milliseconds can stay equal across quick rewrites, sizes rarely do.
bool changedOutside(const QFileInfo& now)
{
    return now.lastModified() != settings.database_time || now.size() != settings.database_size;
}

// Compared as texts, so that line ends written either way count as equal. Text mode only
// turns "\r\n" into "\n", so equal bytes, or unequal bytes without a "\r", settle it at once;
// decoding a large tree twice costs far more than reading it.
bool sameText(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytesA = a.readAll();
    const QByteArray bytesB = b.readAll();
    if (bytesA == bytesB)
        return true;
    if (!bytesA.contains('\r') && !bytesB.contains('\r'))
        return false;
    a.close();
    b.close();
    if (!a.open(QIODevice::ReadOnly | QIODevice::Text) ||
        !b.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return QTextStream(&a).readAll() == QTextStream(&b).readAll();
}

bool readWhole(const QString& path, QByteArray& bytes, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return false;
    }
    const qint64 expected = file.size();
    bytes = file.readAll();
    if (bytes.size() != expected) {
        problem = QString("read %1 of %2 bytes").arg(bytes.size()).arg(expected);
        return false;
    }
    return true;
}

// The reader refuses what tinyxml2 cannot parse; a document it would refuse must not take
// the database file's place.
tinyxml2::XMLError checkReadable(const QByteArray& bytes)
{
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError error = doc.Parse(bytes.constData(), size_t(bytes.size()));
    if (error != tinyxml2::XML_SUCCESS)
        return error;
    const tinyxml2::XMLElement* top = doc.FirstChildElement();
    if (!top || top->NextSiblingElement())
        return tinyxml2::XML_ERROR_PARSING;
    return tinyxml2::XML_SUCCESS;
}

// Written to a temporary file beside the target and renamed over it, so that a crash at any
// moment leaves either the old or the new file whole. Unbuffered, so that each count is what
// reached the file: a short write on a full disk must not be committed.
bool replaceFile(const QString& path, const QByteArray& bytes, QString& problem)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        problem = file.errorString();
        return false;
    }
    const qint64 written = file.write(bytes);
    if (written != bytes.size() || file.size() != bytes.size()) {
        problem = QString("wrote %1 of %2 bytes: %3")
                      .arg(qMax(written, qint64(0)))
                      .arg(bytes.size())
                      .arg(file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        problem = file.errorString();
        return false;
    }
    return true;
}

// Puts the backup file's content in place of the database file; reports every failure and
// records the new time and size only after a replacement that succeeded.
bool replaceDatabaseFromBackup()
{
    QByteArray bytes;
    QString problem;
    if (!readWhole(settings.temp_path, bytes, problem)) {
        reportFailedSave("Could not read the backup file " + settings.temp_path + " again:\n" +
                             problem,
                         false, "Save again.");
        return false;
    }
    const tinyxml2::XMLError error = checkReadable(bytes);
    const QString errorNumber = "(tinyxml2::XMLError=" + QString::number(int(error)) + ")";
    if (error == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) {
        reportFailedSave("The tree is nested too deeply to be read again " + errorNumber +
                             ", so it was not put in place of the database file.",
                         true,
                         "Move the most deeply nested items up (to the left) until no branch is "
                         "more than about 90 levels deep, then save again.");
        return false;
    }
    if (error != tinyxml2::XML_SUCCESS) {
        reportFailedSave("The backup file " + settings.temp_path +
                             " does not read back as a tree " + errorNumber +
                             ", so it was not put in place of the database file.",
                         false, "Save again.");
        return false;
    }
    if (!replaceFile(settings.database, bytes, problem)) {
        reportFailedSave("Could not replace the database file " + settings.database + ":\n" +
                             problem,
                         true, makeRoom);
        return false;
    }
    const QFileInfo now(settings.database);
    settings.database_time = now.lastModified();
    settings.database_size = now.size();
    return true;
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

void MainWindow::onSaveTmp()
{
    if (deferredWhileBusy(AutoSaveTick))
        return;
    const TimerSuspension suspension(this);
    itemView->onSaveEditor(treeView.currentTask());
    // A failure is logged by the writer; the next full save reports it to the user.
    model->writeXml(settings.temp_path);
}

void MainWindow::onSaveXml()
{
    saveXml(true);
}

bool MainWindow::saveXml(bool askOnOutsideChange)
{
    const TimerSuspension suspension(this);
    itemView->onSaveEditor(treeView.currentTask());

    // The changed flags and the editor's undo history are cleared only once the tree is
    // safely on disk, so that a failed save leaves everything to be saved again.
    bool saved = false;
    QString problem;
    if (!model->writeXml(settings.temp_path, &problem)) {
        reportFailedSave("Could not write the backup file " + settings.temp_path + ":\n" + problem,
                         false, makeRoom);
    } else if (!model->isLoaded() || sameText(settings.temp_path, settings.database)) {
        saved = true;
    } else if (askOnOutsideChange && changedOutside(QFileInfo(settings.database))) {
        // Another program wrote the file since: the watch asks whose version wins, and its
        // No answer comes back here to save over the file.
        watch();
        return model->isLoaded() && !root->anyChanged() &&
               !changedOutside(QFileInfo(settings.database));
    } else {
        saved = replaceDatabaseFromBackup();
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
    const QFileInfo now(settings.database);
    if (!changedOutside(now))
        return;
    const QDateTime currentTime = now.lastModified();
    qDebug() << settings.database_time;
    qDebug() << currentTime;

    itemView->onSaveEditor(treeView.currentTask());
    QString problem;
    if (!model->writeXml(settings.temp_path, &problem)) {
        // The question would promise a backup that is not there, and Yes would drop the
        // edits; the next check asks again.
        reportFailedSave("Could not write the backup file " + settings.temp_path + ":\n" + problem,
                         false, makeRoom);
        return;
    }

    const QString recorded = settings.database_time.toString(Qt::TextDate);
    const QString current = currentTime.toString(Qt::TextDate);
    if (sameText(settings.temp_path, settings.database)) {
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
    reloadTree(currentItem ? currentItem->id : QString());
}

void MainWindow::reloadTree(const QString& itemId)
{
    const TimerSuspension suspension(this);
    // The reset leaves no row current, and taking one records it in start_id; that must name
    // what was current before.
    const QString startId = settings.start_id;
    model->readXml();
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
