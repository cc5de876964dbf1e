// The context menus of the tree and of the text.

#include "mainwindow.h"

#include "itemview.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>

void MainWindow::wireContextMenus()
{
    treeView.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&treeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = treeMenuAt(treeView.indexAt(pos));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(treeView.viewport()->mapToGlobal(pos));
    });
    QTextBrowser* text = itemView->textEdit;
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, [this, text](const QPoint& pos) {
        QMenu* menu = editorMenuAt(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(text->viewport()->mapToGlobal(pos));
    });
    insertImageAction = new QAction(tr("Insert the &picture from the clipboard"), this);
    insertImageAction->setObjectName("insertImageAction");
    connect(insertImageAction, &QAction::triggered, itemView, &ItemView::onInsertImage);
}

QMenu* MainWindow::treeMenuAt(const QModelIndex& index)
{
    auto* menu = new QMenu(this);
    if (!index.isValid()) {
        // Below the rows: a note at the top of the tree.
        menu->addAction(newAction);
        return menu;
    }
    // The commands work on the current item: the one under the pointer becomes it.
    treeView.setCurrentIndex(index);
    menu->addActions({insertNoteAction, insertSubNoteAction, insertTaskAction, renameAction});
    menu->addSeparator();
    menu->addAction(copyLinkAction);
    // Moving or cloning the remembered note here is offered only where the tree takes it.
    const Task* target = treeView.currentTask();
    const Task* source =
        linkSource.isValid() ? model->taskFromIndex(QModelIndex(linkSource)) : nullptr;
    const bool takes = source && target && !target->refusesChild(source->data);
    for (QAction* link : {moveLinkAction, pasteLinkAction}) {
        QAction* entry =
            menu->addAction(link == moveLinkAction ? tr("&Move here") : tr("C&lone here"));
        entry->setObjectName(link == moveLinkAction ? "moveHereAction" : "cloneHereAction");
        entry->setEnabled(link->isEnabled() && takes);
        connect(entry, &QAction::triggered, link, &QAction::trigger);
    }
    menu->addSeparator();
    menu->addActions({sortAction, removeAction});
    return menu;
}

QMenu* MainWindow::editorMenuAt(const QPoint& pos)
{
    QTextBrowser* text = itemView->textEdit;
    // Qt's own entries, a link's among them, for the place in the document.
    QMenu* menu = text->createStandardContextMenu(
        pos + QPoint(text->horizontalScrollBar()->value(), text->verticalScrollBar()->value()));
    menu->setObjectName("textMenu");
    // Qt's own undo and redo would go round the one undo of the window.
    for (QAction* entry : menu->actions()) {
        const QString name = entry->objectName();
        if (name == "edit-undo" || name == "edit-redo") {
            menu->insertAction(entry, name == "edit-undo" ? undoAction : redoAction);
            menu->removeAction(entry);
        }
    }
    menu->addSeparator();
    for (const char* name : {"timerNowAction", "timerStartAction", "timerStopAction"})
        menu->addAction(findChild<QAction*>(name));
    insertImageAction->setEnabled(itemView->putImageButton->isEnabled());
    menu->addAction(insertImageAction);
    // The corrections of a misspelt word under the pointer come first.
    itemView->addSpellingEntries(menu, pos);
    return menu;
}
