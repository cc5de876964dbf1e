/*
 * Keeps the window's save action in step with unsaved changes.
 */
#include "mainwindow.h"

#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>

void MainWindow::onInsertNewTask() {}
void MainWindow::onInsertNewSubTask() {}
void MainWindow::onInsertNewNote() {}
void MainWindow::onInsertNewSubNote() {}
void MainWindow::onMoveTaskUp() {}
void MainWindow::onMoveTaskDown() {}
void MainWindow::onMoveTaskLeft() {}
void MainWindow::onMoveTaskRight() {}
void MainWindow::onCopyLinkTask() {}
void MainWindow::onPasteLinkTask() {}
void MainWindow::onMoveLinkTask() {}
void MainWindow::onRemoveTask() {}

// A true argument enables saving at once. A false one is only a hint: the tree is asked as well,
// and the action stays enabled while anything in it still counts as changed.
void MainWindow::onSaveChanged(bool available)
{
    if (!available)
        available = root->anyChanged();
    saveAction->setEnabled(available);
}

void MainWindow::onElapsedTimeChanged() {}
void MainWindow::onPlannedTimeChanged() {}
void MainWindow::onMathChanged() {}
