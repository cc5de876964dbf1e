// What typing sets off: the note's rename, its images following titles and targets, "[=" sums.

#include "itemview.h"

#include "amounts.h"
#include "debuglog.h"
#include "idtable.h"
#include "imagefolders.h"
#include "prompt.h"
#include "settings.h"
#include "task.h"
#include "typinghistory.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBrowser>

#include <utility>

namespace
{

// The span of the first image reference's target in a line, when the column lies inside it
// (the closing bracket counts as inside, so that typing at the target's end is seen).
bool targetAround(const QString& line, qsizetype column, qsizetype& start, qsizetype& end)
{
    const qsizetype reference = line.indexOf("![image](");
    if (reference < 0)
        return false;
    start = line.indexOf('(', reference) + 1;
    end = line.indexOf(')', start);
    return end >= 0 && start <= column && column <= end;
}

} // namespace

void ItemView::onTextEdited()
{
    Task* item = currentTask();
    if (!item)
        return;
    // Showing a note is no edit of it: its name and id stay as they were stored.
    const bool titleEdited = std::exchange(titleTouched, false);
    if (showingNote)
        return;
    TaskData* note = item->data;
    const QTextCursor cursor = textEdit->textCursor();
    const QString line = cursor.block().text();

    if (titleEdited && !note->hasFlag(TaskData::TitleLockedFlag) &&
        !note->hasFlag(TaskData::PassFlag)) {
        // The title is the first line of the stored text, which in the Markdown view is not
        // the first line shown: a paragraph shows its lines joined.
        const QString title = sourceFirstLine();
        if (!title.isEmpty() && !title.contains("<!DOCTYPE HTML PUBLIC") &&
            QString(title).remove('#') != note->name) {
            if (!moveImageFolder(item, title))
                return;
            note->setName(QString(title).remove('#'));
            const QString oldId = note->id;
            changeNoteId(note->id, note->name);
            typing->followId(oldId, note->id);
            showLinks(note); // the items' ids follow the note's
            emitCurrentChanged();
        }
    }

    if (!followImageTarget(line, cursor.positionInBlock()))
        return;

    // Only an "=" typed after "[" asks for the total: a deletion that leaves "[=" behind
    // must let the user take the total away.
    if (settings.math_enabled && line == "[=" && std::exchange(equalsTyped, false)) {
        onSaveEditor(item);
        const float sum = amountSum(openStoredText(note));
        textEdit->insertPlainText(QString::number(sum, 'f', 3));
        textEdit->insertPlainText("]");
    }
}

void ItemView::noteTyped()
{
    const Task* item = currentTask();
    if (!item)
        return;
    if (typing->isOpen() && typing->openNoteId() != item->data->id)
        endTypingRun(nullptr);
    typing->typed(item->data);
}

void ItemView::endTypingRun(Task* shown)
{
    if (!typing->isOpen())
        return;
    const TaskData* note = itemsById.value(typing->openNoteId());
    // Only into the run's own note: the tree's current row may have moved on without the
    // editor.
    if (shown && shown->data == note && textEdit->isEnabled() &&
        textEdit->document()->isModified()) {
        onSaveEditor(shown);
        textEdit->document()->setModified(false);
    }
    typing->close(note);
}

TaskData* ItemView::replayTyping(bool forward)
{
    endTypingRun(currentTask());
    TaskData* note = forward ? typing->redo() : typing->undo();
    if (!note)
        return nullptr;
    note->changed = true;
    note->cursorPosition = typing->changedAt();
    for (const Task* item : note->items)
        settings.addChangedId(item->id());
    if (Task* item = currentTask(); item && item->data == note) {
        onLoadEditor(item);
        // The text differs from what was saved, whatever the editor's own record says.
        modifiedMark = true;
        emitCurrentChanged();
    }
    emit saveChanged(true);
    return note;
}

QString ItemView::sourceFirstLine() const
{
    if (const Task* item = currentTask(); item && !item->data->view.isEmpty())
        return sourceText(item->data->view).section('\n', 0, 0);
    return textEdit->document()->firstBlock().text();
}

void ItemView::focusTitle()
{
    Task* item = currentTask();
    if (!item)
        return;
    // A search closes the editor over the current row; asking to name the note opens it.
    if (!textEdit->isEnabled())
        onLoadEditor(item);
    if (!textEdit->isEnabled()) {
        // A protected note waits for its password.
        if (passwordEdit->isEnabled())
            passwordEdit->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    textEdit->setFocus(Qt::ShortcutFocusReason);
    const TaskData* note = item->data;
    if (note->hasFlag(TaskData::TitleLockedFlag) || note->hasFlag(TaskData::PassFlag) ||
        textEdit->isReadOnly())
        return;
    QTextCursor title(textEdit->document());
    title.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    textEdit->setTextCursor(title);
}

void ItemView::onTextCursorPositionChanged()
{
    const QTextCursor cursor = textEdit->textCursor();
    const QString line = cursor.block().text();
    qsizetype start = 0;
    qsizetype end = 0;
    if (targetAround(line, cursor.positionInBlock(), start, end)) {
        previousImageTarget = currentImageTarget;
        currentImageTarget = line.mid(start, end - start);
    }
}

bool ItemView::moveImageFolder(Task* item, const QString& title)
{
    TaskData* note = item->data;
    const QString oldFolder = folderName(note->name);
    const QString newFolder = folderName(title);
    if (oldFolder == newFolder || !note->text.contains("![image]"))
        return true;
    const QString from = imageFolderPath(oldFolder);
    if (from.isEmpty() || !QFileInfo(from).isDir())
        return true; // no folder of this note to move
    // A title that names no folder of its own inside the image folder ("..", "a/b") is
    // refused like a taken name, so that the images never leave the image folder.
    const QString to = imageFolderPath(newFolder);
    // Where names are not case-sensitive, "Plan" to "plan" finds its own folder in the way.
    const bool taken = QFileInfo::exists(to) && QFileInfo(to) != QFileInfo(from);
    if (to.isEmpty() || taken || !QDir().rename(from, to)) {
        prompt::critical(tr("Error! "), tr("Невозможно переименовать \n%1\n%2")
                                            .arg(settings.img_dir + "/" + oldFolder,
                                                 settings.img_dir + "/" + newFolder));
        return false;
    }
    onSaveEditor(item);
    storeText(item, QString(note->text).replace("![image](" + oldFolder, "![image](" + newFolder));
    // The folder has moved on disk; the references that point at it must reach the database.
    note->changed = true;
    onLoadEditor(item);
    emit saveChanged(true);
    return true;
}

bool ItemView::followImageTarget(const QString& line, int column)
{
    qsizetype start = 0;
    qsizetype end = 0;
    if (!targetAround(line, column, start, end))
        return true;
    qCDebug(kbkDebug) << "currect:" << QDir::currentPath();
    // A target from a synchronised database may point anywhere: only files inside a note's
    // folder are renamed.
    const QString from = imageFilePath(previousImageTarget);
    if (from.isEmpty() || !QFileInfo(from).isFile())
        return true;
    if (currentImageTarget == previousImageTarget)
        currentImageTarget = line.mid(start, end - start);
    qCDebug(kbkDebug) << "edt:" << previousImageTarget << ">>" << currentImageTarget;
    if (currentImageTarget == previousImageTarget)
        return true; // the target has not changed
    const QString to = imageFilePath(currentImageTarget);
    if (to.isEmpty() || !QFile::rename(from, to)) {
        prompt::critical(tr("Error! "), tr("Невозможно переименовать \n%1\n=>\n%2")
                                            .arg(settings.img_dir + "/" + previousImageTarget,
                                                 settings.img_dir + "/" + currentImageTarget));
        return false;
    }
    return true;
}
