#include "mainwindow.h"

#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QLineEdit>

void MainWindow::lockTimers() {}
void MainWindow::unlockTimers() {}

void MainWindow::onSaveTmp()
{
    itemView->onSaveEditor(treeView.currentTask());
    model->writeXml(settings.temp_path);
}

void MainWindow::onSaveXml()
{
    itemView->onSaveEditor(treeView.currentTask());
    model->writeXml(settings.temp_path);
}

void MainWindow::onTimerWatch() {}
void MainWindow::watch() {}

void MainWindow::onReload()
{
    itemView->passwordEdit->setText(QString());
    // Emptying the tree moves the view's current row onto the remaining siblings, and each
    // move records that row in start_id; the item to show again is the one named before.
    const QString startId = settings.start_id;
    model->removeRows(0, model->rowCount(), QModelIndex());
    itemsById.clear();
    model->readXml();
    if (proxyModel)
        proxyModel->invalidate();
    settings.start_id = startId;
    treeView.focus2(startId);
    showElapsedAction->setChecked(settings.elapsed_time);
    showPlannedAction->setChecked(settings.planned_time);
}
