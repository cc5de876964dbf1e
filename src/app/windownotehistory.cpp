/*
 * Lets the user go back to an earlier saved version of the current note. The editor's text is
 * stored first, so that the dialog compares with what was last typed; the version chosen is then
 * restored through the document's undo stack.
 */
#include "mainwindow.h"

#include "itemview.h"
#include "notehistorydialog.h"
#include "prompt.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>

void MainWindow::onNoteHistory()
{
    const Task* current = treeView.currentTask();
    if (!current)
        return;
    doc->storeEditor();
    const QString noteId = current->data->id;
    const persistence::HistoryStore::Versions versions =
        persistence::HistoryStore::versions(SaveQueue::historyPath(), noteId);
    if (!versions) {
        prompt::warning(tr("Note history"), versions.text());
        return;
    }
    if (versions.list.isEmpty()) {
        prompt::information(tr("Note history"),
                            tr("No earlier version of this note has been saved yet."));
        return;
    }
    NoteHistoryDialog dialog(versions.list, current->data->text, this);
    dialog.exec();
    const persistence::NoteVersion* chosen = dialog.restored();
    // The tree may have changed while the dialog was open: the note is looked for again.
    TaskData* note = itemsById.value(noteId);
    if (!chosen || !note || note->items.isEmpty())
        return;
    // The first of the note's items stands for its clones, which share the same data.
    Task* item = note->items.first();
    restoreVersion(
        doc->history(), item, *chosen, [this] { doc->storeEditor(); },
        [this, item] {
            model->markChanged({item});
            // Compares the data, not the items: the note may be open through another of its
            // clones.
            if (treeView.currentTask() && treeView.currentTask()->data == item->data)
                itemView->onLoadEditor(treeView.currentTask());
            saveAction->setEnabled(true);
        });
}
