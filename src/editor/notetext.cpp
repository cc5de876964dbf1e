// Loading a note's text into the editor, storing it back, and the note's password.

#include "itemview.h"

#include "backgroundopen.h"
#include "busy.h"
#include "prompt.h"
#include "settings.h"
#include "spellhighlighter.h"
#include "task.h"
#include "textcodec.h"
#include "typinghistory.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTextBrowser>
#include <QTimer>

// A paragraph break of the editor's Markdown becomes a hard line break, so that the stored
// text reads line by line as it was typed. The line feeds that end the text are dropped: the
// editor ends a last paragraph with two of them, which would otherwise leave a final break.
QString storedMarkdown(QString markdown)
{
    while (markdown.endsWith('\n'))
        markdown.chop(1);
    QString result;
    for (qsizetype i = 0; i < markdown.size(); ++i) {
        if (markdown[i] == '\n' && i + 1 < markdown.size() && markdown[i + 1] == '\n') {
            result += "  ";
            ++i;
        }
        result += markdown[i];
    }
    return result;
}

void ItemView::onLoadEditor(Task* currTask)
{
    // Another note ends the run of typing; what the editor held was stored or is gone.
    if (typing->isOpen() && (!currTask || currTask->data->id != typing->openNoteId()))
        endTypingRun(nullptr);
    setEditingEnabled(currTask != nullptr);
    noteShown = currTask != nullptr;
    if (!currTask) {
        linksLabel->clear();
        return;
    }
    TaskData* note = currTask->data;
    // The field serves the note shown: another note's password must not show on this one.
    if (note->id != passwordNoteId) {
        passwordNoteId = note->id;
        passwordPause->stop();
        passwordEdit->clear();
        passwordStateLabel->clear();
    }
    // Set first: setting the text reports the emptied undo history, which must leave the
    // note's changed mark as it is.
    modifiedMark = note->changed;
    refreshControls(note);

    // The plain text of a note no longer shown is kept nowhere.
    if (note->text != lastSealed.stored)
        lastSealed = {};
    const QScopedValueRollback<bool> showing(showingNote, true);
    OpenedText opened{OpenStatus::Opened, note->text};
    if (note->hasFlag(TaskData::PassFlag)) {
        // Only the password that opened the note last opens it here; any other is tried off
        // this thread (openWithPassword). Without one a damaged text is still told.
        if (note->text == lastSealed.stored && passwordEdit->text() == lastSealed.password)
            opened = {OpenStatus::Opened, lastSealed.plain};
        else
            opened = openText(note->text, QString());
        if (opened.status != OpenStatus::Opened) {
            // Closed: a disabled editor is never stored from, so the stored string stays.
            textEdit->setPlainText(note->text);
            setEditingEnabled(false);
            passwordEdit->setEnabled(true);
            showLinks(note);
            if (opened.status == OpenStatus::Damaged)
                reportDamage(note->text);
            return;
        }
        passwordEdit->setEnabled(false);
        passwordStateLabel->clear();
        passCheck->setEnabled(true);
        textEdit->setEnabled(true);
        enableTimeButtons();
    }
    const QString& text = opened.text;

    if (highlighter)
        highlighter->setRendered(note->view == "md" || note->view == "html");
    if (note->view == "md") {
        markDownRadio->setChecked(true);
        // Image references are relative to the image folder: the search path finds the
        // pictures there whenever the note is laid out or drawn, and the current directory,
        // against which the program finds its own files, stays as it is.
        textEdit->setSearchPaths({QDir(settings.img_dir).absolutePath()});
        textEdit->setMarkdown(text);
        monoCheck->setEnabled(false);
    } else if (note->view == "html") {
        htmlRadio->setChecked(true);
        monoCheck->setEnabled(false);
        textEdit->setHtml(text);
    } else {
        plainTextRadio->setChecked(true);
        monoCheck->setEnabled(true);
        if (!defaultCharFormatTaken) {
            defaultCharFormat = textEdit->currentCharFormat();
            defaultCharFormatTaken = true;
        }
        if (note->hasFlag(TaskData::MonospaceFlag)) {
            QTextCharFormat mono = defaultCharFormat;
            mono.setProperty(QTextFormat::FontFamilies, QStringList{"monospace"});
            mono.setProperty(QTextFormat::FontStyleHint, int(QFont::Monospace));
            mono.setProperty(QTextFormat::FontStyleStrategy, int(QFont::PreferDefault));
            textEdit->setCurrentCharFormat(mono);
        } else {
            textEdit->setCurrentCharFormat(defaultCharFormat);
        }
        textEdit->setPlainText(text);
    }

    if (note->cursorPosition > 0) {
        QTextCursor cursor(textEdit->document());
        cursor.setPosition(qMin(note->cursorPosition, textEdit->document()->characterCount() - 1),
                           QTextCursor::MoveAnchor);
        textEdit->setTextCursor(cursor);
    }
    showLinks(note);
}

void ItemView::onSaveEditor(Task* currTask)
{
    if (!currTask || !textEdit->isEnabled() || !textEdit->document()->isModified())
        return;
    TaskData* note = currTask->data;
    note->changed |= modifiedMark;
    note->cursorPosition = textEdit->textCursor().position();

    QString text = sourceText(note->view);
    if (note->hasFlag(TaskData::PassFlag)) {
        text = sealedText(note, text);
        if (text.isEmpty()) {
            qWarning() << "kept the stored text of" << currTask->id() << ": it could not be sealed";
            return;
        }
    }
    storeText(currTask, text);
}

QString ItemView::sourceText(const QString& view) const
{
    if (view == "md")
        return storedMarkdown(textEdit->toMarkdown(QTextDocument::MarkdownDialectGitHub));
    if (view == "html")
        return textEdit->toHtml();
    return textEdit->toPlainText();
}

QString ItemView::sealedText(const TaskData* note, const QString& plain)
{
    // An empty field is no password: sealing with it would leave the text open to anyone. A
    // reload empties the field before the editor's last store.
    const QString password = passwordEdit->text();
    if (password.isEmpty())
        return QString();
    // A text in the old form is sealed anew even when unchanged.
    if (note->text == lastSealed.stored && password == lastSealed.password &&
        plain == lastSealed.plain && isCurrentForm(note->text))
        return note->text;
    const QString stored = sealText(plain, password);
    if (!stored.isEmpty())
        lastSealed = {stored, password, plain};
    return stored;
}

void ItemView::storeText(Task* item, const QString& text)
{
    TaskData* note = item->data;
    if (text != note->text) {
        settings.addChangedId(item->id());
        emitCurrentChanged();
    }
    note->setText(text);
}

OpenedText ItemView::openNote(const TaskData* note)
{
    if (!note->hasFlag(TaskData::PassFlag))
        return {OpenStatus::Opened, note->text};
    const QString password = passwordEdit->text();
    if (note->text == lastSealed.stored && password == lastSealed.password)
        return {OpenStatus::Opened, lastSealed.plain};
    OpenedText opened = openText(note->text, password);
    lastSealed = opened.status == OpenStatus::Opened ? SealedNote{note->text, password, opened.text}
                                                     : SealedNote{};
    return opened;
}

QString ItemView::openStoredText(const TaskData* note)
{
    return openNote(note).text;
}

void ItemView::reportDamage(const QString& stored)
{
    if (damageReported.contains(stored))
        return;
    damageReported.insert(stored);
    // Loading can run inside a change of the tree or a read; the box waits until that is over.
    QMetaObject::invokeMethod(
        this,
        [] {
            const busy::Scope busy;
            prompt::warning(tr("Protected note"),
                            tr("The protected text of this note is damaged and cannot be opened."));
        },
        Qt::QueuedConnection);
}

void ItemView::onSwitchTask(Task* current, Task* previous)
{
    endTypingRun(previous);
    onSaveEditor(previous);
    // The colour is for what is typed next: on a selection left in the previous text it would
    // be an edit, counted against the note coming.
    QTextCursor cursor = textEdit->textCursor();
    cursor.clearSelection();
    textEdit->setTextCursor(cursor);
    textEdit->setTextColor(Qt::black);
    onLoadEditor(current);
}

void ItemView::onUndoAvailable(bool available)
{
    if (Task* item = currentTask()) {
        item->data->changed = available || modifiedMark;
        emitCurrentChanged();
    }
    emit saveChanged(available);
}

void ItemView::onIsCryptoChanged()
{
    passwordEdit->setEchoMode(QLineEdit::Password);
    Task* item = currentTask();
    if (!item)
        return;
    // The stored text takes its new form at once rather than at the next edit, so that a note
    // just protected holds no plain text in the tree, the backup or the database.
    onSaveEditor(item);
    QString text;
    if (passCheck->isChecked()) {
        const QString itemId = item->id();
        const QString password = prompt::newPassword();
        // The question ran the event loop: a reload or switch there has set the controls anew.
        item = currentTask();
        if (!item || item->id() != itemId)
            return;
        if (password.isEmpty()) {
            passCheck->setChecked(false);
            return;
        }
        passwordEdit->setText(password);
        passwordEdit->setEnabled(false);
        text = sealedText(item->data, item->data->text);
        if (text.isEmpty()) {
            passCheck->setChecked(false);
            return;
        }
    } else {
        // A stored text that does not open must not be replaced.
        const OpenedText opened = openNote(item->data);
        if (opened.status != OpenStatus::Opened) {
            passCheck->setChecked(true);
            return;
        }
        text = opened.text;
    }
    TaskData* note = item->data;
    note->setFlag(TaskData::PassFlag, passCheck->isChecked());
    storeText(item, text);
    note->changed = true;
    modifiedMark = true;
    emit saveChanged(true);
}

void ItemView::onPassEdited()
{
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordStateLabel->clear();
    // A key costs a noticeable time to derive: it is derived once the typing pauses, or at
    // Enter, not at every letter.
    passwordPause->start(given.passwordPauseMs);
}

void ItemView::openWithPassword()
{
    passwordPause->stop();
    const Task* item = currentTask();
    if (!noteShown || !item || !passwordEdit->isEnabled() ||
        !item->data->hasFlag(TaskData::PassFlag) || passwordEdit->text().isEmpty())
        return;
    opening->start(item->data->text, passwordEdit->text(), given.openText,
                   [this, noteId = item->data->id](const QString& stored, const QString& password,
                                                   const OpenedText& opened) {
                       takeOpened(noteId, stored, password, opened);
                   });
}

void ItemView::takeOpened(const QString& noteId, const QString& stored, const QString& password,
                          const OpenedText& opened)
{
    // While the key was derived the user may have typed on, gone to another note, or reloaded
    // the tree: the result counts only for the note, text and password it was asked for.
    Task* item = currentTask();
    if (!noteShown || !item || item->data->id != noteId || item->data->text != stored ||
        !item->data->hasFlag(TaskData::PassFlag) || !passwordEdit->isEnabled() ||
        passwordEdit->text() != password)
        return;
    if (opened.status == OpenStatus::WrongPassword) {
        passwordStateLabel->setText(tr("Wrong password"));
        return;
    }
    if (opened.status == OpenStatus::Damaged) {
        reportDamage(stored);
        return;
    }
    lastSealed = {stored, password, opened.text};
    const bool typing = passwordEdit->hasFocus();
    onLoadEditor(item);
    if (typing && textEdit->isEnabled())
        textEdit->setFocus(Qt::OtherFocusReason);
}
