// The window's one undo: the tree's commands and the typing in the notes, in the order made.

#include "mainwindow.h"

#include "itemview.h"
#include "task.h"
#include "taskmodel.h"
#include "undohistory.h"

#include <QAction>

// Ties the document, the undo history and the note editor together through callbacks, which look
// up the current note when they are called, not now. The last call sets both actions before any
// change is signalled.
void MainWindow::wireUndo()
{
    doc->endTyping = [this] { itemView->endTypingRun(treeView.currentTask()); };
    // Takes the function set just above, so that line must come first.
    undoHistory->endTyping = doc->endTyping;
    undoHistory->replayTyping = [this](bool forward) {
        TaskData* note = itemView->replayTyping(forward);
        if (!note)
            return false;
        // The note whose text changed is shown, unless the editor shows it already.
        const Task* current = treeView.currentTask();
        if ((!current || current->data != note) && !note->items.isEmpty())
            treeView.focus2(note->items.first()->id());
        // Every item of the note is marked, since one note can stand in several places of the
        // tree.
        model->markChanged(note->items);
        saveAction->setEnabled(true);
        return true;
    };
    connect(undoHistory, &UndoHistory::changed, this, &MainWindow::showUndoState);
    connect(doc, &Document::historyCleared, undoHistory, &UndoHistory::clear);
    showUndoState();
}

// Without a history, a loaded tree or a step to take, the action is disabled and gets its fixed
// text.
void MainWindow::showUndoState()
{
    const bool loaded = undoHistory && model->isLoaded();
    undoAction->setEnabled(loaded && undoHistory->canUndo());
    redoAction->setEnabled(loaded && undoHistory->canRedo());
    undoAction->setText(loaded && undoHistory->canUndo()
                            ? tr("Undo %1").arg(undoHistory->undoText())
                            : tr("Отменить редактирование Ctrl+Z"));
    redoAction->setText(loaded && undoHistory->canRedo()
                            ? tr("Redo %1").arg(undoHistory->redoText())
                            : tr("Восстановить редактирование Ctrl+Y"));
}
