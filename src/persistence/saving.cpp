#include "mainwindow.h"

#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

void MainWindow::onSaveXml()
{
    model->writeXml(settings.temp_path);
}

void MainWindow::onReload()
{
    model->removeRows(0, model->rowCount(), QModelIndex());
    itemsById.clear();
    model->readXml();
    if (proxyModel)
        proxyModel->invalidate();
    treeView.focus2(settings.start_id);
}
