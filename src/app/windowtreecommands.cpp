#include "mainwindow.h"

#include "busy.h"
#include "debuglog.h"
#include "document.h"
#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QDebug>

namespace
{

// A title as a command's name shows it in the Edit menu: in quotes, cut short when long.
QString quoted(const Task* item)
{
    const QString title = item ? item->data->name : QString();
    return "“" + (title.size() > 40 ? title.left(39) + "…" : title) + "”";
}

} // namespace

// Each tree command ends with Save enabled, as the tree may have changed.
void MainWindow::treeChanged()
{
    saveAction->setEnabled(true);
}

void MainWindow::insertAfter(bool isTask)
{
    const busy::Scope busy;
    QModelIndex added;
    doc->run(isTask ? tr("insert task") : tr("insert note"),
             [&] { added = model->insertNewTask(currentSourceIndex(), isTask); });
    showInserted(added);
    treeChanged();
}

void MainWindow::insertBelow(bool isTask)
{
    const busy::Scope busy;
    QModelIndex added;
    doc->run(isTask ? tr("insert subtask") : tr("insert subnote"),
             [&] { added = model->insertNewSubTask(currentSourceIndex(), isTask); });
    showInserted(added);
    treeChanged();
}

void MainWindow::showInserted(const QModelIndex& added)
{
    if (!added.isValid())
        return;
    const QModelIndex shown = proxyModel->mapFromSource(added);
    treeView.expand(shown.parent());
    treeView.setCurrentIndex(shown);
    itemView->focusTitle();
}

void MainWindow::resetLinkActions()
{
    copyLinkAction->setEnabled(true);
    pasteLinkAction->setEnabled(false);
    moveLinkAction->setEnabled(false);
}

void MainWindow::onInsertNewTask()
{
    insertAfter(true);
}

void MainWindow::onInsertNewSubTask()
{
    insertBelow(true);
}

void MainWindow::onInsertNewNote()
{
    insertAfter(false);
}

void MainWindow::onInsertNewSubNote()
{
    insertBelow(false);
}

void MainWindow::onNewNote()
{
    if (treeView.currentIndex().isValid()) {
        onInsertNewNote();
        return;
    }
    const busy::Scope busy;
    QModelIndex added;
    doc->run(tr("insert note"), [&] { added = model->insertNewSubTask(QModelIndex(), false); });
    showInserted(added);
    treeChanged();
}

void MainWindow::onRename()
{
    itemView->focusTitle();
}

void MainWindow::onMoveTaskUp()
{
    const busy::Scope busy;
    const QModelIndex index = currentSourceIndex();
    doc->run(tr("move up %1").arg(quoted(model->taskFromIndex(index))),
             [&] { model->moveTaskUp(index); });
    treeChanged();
}

void MainWindow::onMoveTaskDown()
{
    const busy::Scope busy;
    const QModelIndex index = currentSourceIndex();
    doc->run(tr("move down %1").arg(quoted(model->taskFromIndex(index))),
             [&] { model->moveTaskDown(index); });
    treeChanged();
}

void MainWindow::onMoveTaskLeft()
{
    const busy::Scope busy;
    const QModelIndex index = currentSourceIndex();
    doc->run(tr("move left %1").arg(quoted(model->taskFromIndex(index))),
             [&] { model->moveTaskLeft(index); });
    treeChanged();
}

void MainWindow::onMoveTaskRight()
{
    const busy::Scope busy;
    const QModelIndex moved = doc->moveTaskRight(currentSourceIndex());
    treeView.expand(proxyModel->mapFromSource(moved).parent());
    treeChanged();
}

void MainWindow::onCopyLinkTask()
{
    linkSource = QPersistentModelIndex(currentSourceIndex());
    copyLinkAction->setEnabled(true);
    pasteLinkAction->setEnabled(true);
    moveLinkAction->setEnabled(true);
    treeChanged();
}

void MainWindow::onPasteLinkTask()
{
    const busy::Scope busy;
    if (doc->linkRefused(currentSourceIndex(), linkSource))
        return;
    const Task* added = nullptr;
    doc->run(tr("paste link to %1").arg(quoted(model->taskFromIndex(linkSource))),
             [&] { added = model->linkSubTask(currentSourceIndex(), linkSource); });
    qCDebug(kbkDebug) << "inv:proxyModel->invalidate()";
    proxyModel->invalidate();
    if (added)
        treeView.focus2(added->id());
    resetLinkActions();
    treeChanged();
}

void MainWindow::onMoveLinkTask()
{
    const busy::Scope busy;
    if (doc->linkRefused(currentSourceIndex(), linkSource))
        return;
    const Task* added = nullptr;
    doc->run(tr("move %1").arg(quoted(model->taskFromIndex(linkSource))), [&] {
        added = model->linkSubTask(currentSourceIndex(), linkSource);
        // Only the remembered item goes: removing it the usual way would take every item of
        // its note where the old parent's note stands in several places, the new one included.
        if (added)
            model->removeItemOnly(linkSource);
    });
    if (!added) {
        // Nothing is taken away then; but a target note that stands in several places may
        // have got the link in some of them, so there can still be something to save.
        treeChanged();
        return;
    }
    const QString addedId = added->id();
    qCDebug(kbkDebug) << "inv:proxyModel->invalidate()";
    proxyModel->invalidate();
    treeView.focus2(addedId);
    resetLinkActions();
    treeChanged();
}

void MainWindow::showDropped(const Task* item)
{
    qCDebug(kbkDebug) << "inv:proxyModel->invalidate()";
    proxyModel->invalidate();
    treeView.focus2(item->id());
    treeChanged();
}

void MainWindow::onRemoveTask()
{
    const busy::Scope busy;
    const QModelIndex index = currentSourceIndex();
    if (!index.isValid())
        return;
    // Stored before the tree changes rather than left to whichever row the view moves to:
    // the note may live on in another place.
    itemView->onSaveEditor(treeView.currentTask());
    doc->removeTask(index);
    // A note that is gone must not stay open for typing into nowhere.
    if (!treeView.currentIndex().isValid())
        itemView->onLoadEditor(nullptr);
    resetLinkActions();
    treeChanged();
}

void MainWindow::onSort()
{
    const busy::Scope busy;
    const QModelIndex parent = currentSourceIndex().parent();
    doc->run(tr("sort by title"), [&] { sortByTitle(model, parent); });
    treeChanged();
}

void MainWindow::onSaveChanged(bool available)
{
    if (!available)
        available = rootTask()->anyChanged();
    saveAction->setEnabled(available);
}

void MainWindow::onElapsedTimeChanged()
{
    settings.elapsed_time = showElapsedAction->isChecked();
    model->setColumnsShown(settings.planned_time, settings.elapsed_time,
                           &proxyModel->levelsMapped());
    // The title column, stretched while it stood alone, would push the numbers out of view.
    treeView.fitTitleColumn();
}

void MainWindow::onPlannedTimeChanged()
{
    settings.planned_time = showPlannedAction->isChecked();
    model->setColumnsShown(settings.planned_time, settings.elapsed_time,
                           &proxyModel->levelsMapped());
    // The title column, stretched while it stood alone, would push the numbers out of view.
    treeView.fitTitleColumn();
}

void MainWindow::onMathChanged()
{
    settings.math_enabled = mathAction->isChecked();
}
