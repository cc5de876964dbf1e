// The view's radio buttons and the note's flag check boxes.

#include "itemview.h"

#include "task.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTextBrowser>

void ItemView::onRadioClick()
{
    Task* item = currentTask();
    if (!item)
        return;
    // Saving comes first, while the note's view and flags still describe the text in the editor;
    // the load at the end then shows the note under the new ones.
    onSaveEditor(item);
    TaskData* note = item->data;
    if (markDownRadio->isChecked()) {
        note->view = "md";
        // An empty note stays writable in this view, so that its first text can be typed; one with
        // text becomes read-only.
        note->setFlag(TaskData::ReadOnlyFlag, !note->text.isEmpty());
    } else if (htmlRadio->isChecked()) {
        note->view = "html";
        note->setFlag(TaskData::ReadOnlyFlag, !note->text.isEmpty());
    } else {
        note->view = "";
        note->setFlag(TaskData::ReadOnlyFlag, false);
    }
    onLoadEditor(item);
}

void ItemView::onIsTaskChanged()
{
    if (Task* item = currentTask()) {
        item->data->setFlag(TaskData::TaskFlag, taskCheck->checkState() == Qt::Checked);
        emitCurrentChanged();
    }
}

void ItemView::onIsReadOnlyChanged()
{
    // The editor follows the box even with no current note; the flag is stored only when there is
    // one.
    textEdit->setReadOnly(readOnlyCheck->isChecked());
    enableTimeButtons();
    if (Task* item = currentTask())
        item->data->setFlag(TaskData::ReadOnlyFlag, readOnlyCheck->isChecked());
}

void ItemView::onIsMonospaceChanged()
{
    Task* item = currentTask();
    if (!item)
        return;
    // The flag changes between saving and loading, as the view does in onRadioClick.
    onSaveEditor(item);
    item->data->setFlag(TaskData::MonospaceFlag, monoCheck->isChecked());
    onLoadEditor(item);
}

void ItemView::onNameLockChanged()
{
    if (Task* item = currentTask())
        item->data->setFlag(TaskData::TitleLockedFlag, titleLockCheck->isChecked());
}
