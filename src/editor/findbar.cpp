/*
 * Finds and replaces text in a QTextEdit and leaves the search itself to NoteMatches. Opening the
 * bar, typing, the keys and the buttons all hand the find field's text to matches before asking it
 * for a match, so that field alone says what is looked for. The bar keeps no position of its own:
 * replaceOne judges the edit's selection, and moves the cursor past its replacement before
 * findNext runs. Both ways of replacing first ask editable().
 */
#include "findbar.h"

#include "notematches.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

FindBar::FindBar(QTextEdit* edit, NoteMatches* matches, QWidget* parent)
    : QWidget(parent), edit(edit), matches(matches)
{
    setObjectName("findBar");
    findField = new QLineEdit(this);
    findField->setObjectName("findField");
    replaceField = new QLineEdit(this);
    replaceField->setObjectName("replaceField");
    auto* previousButton = new QPushButton(tr("Previous"), this);
    auto* nextButton = new QPushButton(tr("Next"), this);
    auto* closeButton = new QPushButton(tr("Close"), this);
    replaceButton = new QPushButton(tr("Replace"), this);
    replaceAllButton = new QPushButton(tr("Replace all"), this);
    stateLabel = new QLabel(this);
    auto* findLabel = new QLabel(tr("Find in the note:"), this);
    auto* replaceLabel = new QLabel(tr("Replace with:"), this);
    findLabel->setBuddy(findField);
    replaceLabel->setBuddy(replaceField);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findField, 0, 1);
    grid->addWidget(previousButton, 0, 2);
    grid->addWidget(nextButton, 0, 3);
    grid->addWidget(stateLabel, 0, 4);
    grid->addWidget(closeButton, 0, 5);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceField, 1, 1);
    grid->addWidget(replaceButton, 1, 2);
    grid->addWidget(replaceAllButton, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    replaceRow = {replaceLabel, replaceField, replaceButton, replaceAllButton};

    // Enter goes on, Shift+Enter back; Escape closes the bar wherever its focus is.
    // Each named for the list of keys in Help.
    auto addKeys = [this](QWidget* owner, const char* name, const QString& text,
                          const QList<QKeySequence>& keys, Qt::ShortcutContext context, auto slot) {
        auto* action = new QAction(text, owner);
        action->setObjectName(name);
        action->setShortcuts(keys);
        action->setShortcutContext(context);
        owner->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    // Return is the main key and Enter the keypad's. Qt::WidgetShortcut limits them to the field
    // with the focus, so the same keys find in findField and replace in replaceField.
    addKeys(findField, "findBarNextAction", tr("Next match in the note"),
            {Qt::Key_Return, Qt::Key_Enter}, Qt::WidgetShortcut, [this] { findNext(); });
    addKeys(findField, "findBarPreviousAction", tr("Previous match in the note"),
            {Qt::SHIFT | Qt::Key_Return, Qt::SHIFT | Qt::Key_Enter}, Qt::WidgetShortcut,
            [this] { findPrevious(); });
    addKeys(replaceField, "findBarReplaceAction", tr("Replace the match in the note"),
            {Qt::Key_Return, Qt::Key_Enter}, Qt::WidgetShortcut, [this] { replaceOne(); });
    addKeys(this, "findBarCloseAction", tr("Close the find bar"), {Qt::Key_Escape},
            Qt::WidgetWithChildrenShortcut, [this] { close(); });

    // textEdited comes from the user's typing and not from setText, so filling the field in open
    // does not move the note's selection.
    connect(findField, &QLineEdit::textEdited, this, &FindBar::takeFindText);
    connect(previousButton, &QPushButton::clicked, this, [this] { findPrevious(); });
    connect(nextButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(closeButton, &QPushButton::clicked, this, &FindBar::close);
    connect(replaceButton, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    // Hidden explicitly, so that showing the parent does not show the bar; finding reads this same
    // state through isHidden.
    hide();
}

void FindBar::showReplacing(bool replacing)
{
    for (QWidget* w : std::as_const(replaceRow))
        w->setVisible(replacing);
}

bool FindBar::editable() const
{
    return edit->isEnabled() && !edit->isReadOnly();
}

// Without a usable selection the field keeps the text of the last search. The state label answers
// at once, but no match is selected until the user types or asks for one.
void FindBar::open(bool replacing)
{
    const QString selected = edit->textCursor().selectedText();
    // A selection of several lines is no text to find.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        findField->setText(selected);
    showReplacing(replacing);
    // The buttons show the edit's state at opening; replaceOne and replaceAll ask editable again,
    // as it can change while the bar is open.
    replaceButton->setEnabled(editable());
    replaceAllButton->setEnabled(editable());
    show();
    findField->setFocus(Qt::ShortcutFocusReason);
    findField->selectAll();
    matches->setFindText(findField->text());
    stateLabel->setText(findField->text().isEmpty() || matches->count() > 0 ? QString()
                                                                            : tr("Not found"));
}

void FindBar::close()
{
    hide();
    matches->setFindText(QString());
    stateLabel->clear();
    edit->setFocus(Qt::OtherFocusReason);
}

bool FindBar::finding() const
{
    return !isHidden() && !findField->text().isEmpty();
}

// What is typed is looked for at once, from where the selection starts: a longer text keeps
// the match it has while it still fits.
void FindBar::takeFindText()
{
    matches->setFindText(findField->text());
    if (findField->text().isEmpty()) {
        stateLabel->clear();
        return;
    }
    if (!matches->selectFrom(edit->textCursor().selectionStart()))
        matches->selectFirst();
    stateLabel->setText(matches->count() > 0 ? QString() : tr("Not found"));
}

bool FindBar::find(bool forward)
{
    if (findField->text().isEmpty())
        return false;
    matches->setFindText(findField->text());
    // The right side of || runs only when the left finds nothing, which makes the search wrap.
    // found is false only when both fail.
    const bool found = forward ? matches->selectNext() || matches->selectFirst()
                               : matches->selectPrevious() || matches->selectLast();
    stateLabel->setText(found ? QString() : tr("Not found"));
    return found;
}

bool FindBar::findNext()
{
    return find(true);
}

bool FindBar::findPrevious()
{
    return find(false);
}

bool FindBar::selectionMatches() const
{
    const QString selected = edit->textCursor().selectedText();
    // Case is ignored here as well: with "note" in the field, a selected "NOTE" counts as a match
    // and may be replaced.
    return !selected.isEmpty() && selected.compare(findField->text(), Qt::CaseInsensitive) == 0;
}

void FindBar::replaceOne()
{
    if (!editable() || findField->text().isEmpty())
        return;
    // With no match selected nothing is replaced; findNext then selects one for the next call.
    if (selectionMatches()) {
        QTextCursor cursor = edit->textCursor();
        cursor.insertText(replaceField->text());
        // textCursor gave a copy. Setting it back leaves the edit's cursor behind the inserted
        // text, so replacing "a" with "aa" does not go on inside the new text.
        edit->setTextCursor(cursor);
    }
    findNext();
}

int FindBar::replaceAll()
{
    if (!editable() || findField->text().isEmpty())
        return 0;
    matches->setFindText(findField->text());
    // Matches that overlap an earlier one are no longer there once it is replaced.
    QList<QTextCursor> targets;
    // Counts on the matches coming in text order. Given 0-2, 1-3 and 2-4 for "aa" in "aaaa", the
    // second starts before 2 and is dropped, the third starts at 2 and is kept: two replacements.
    for (const QTextCursor& match : matches->all())
        if (targets.isEmpty() || match.selectionStart() >= targets.last().selectionEnd())
            targets.append(match);
    if (!targets.isEmpty()) {
        // The cursors follow each other's edits; the edit block makes them one undo step.
        QTextCursor step(edit->document());
        step.beginEditBlock();
        for (QTextCursor& target : targets)
            target.insertText(replaceField->text());
        step.endEditBlock();
    }
    stateLabel->setText(targets.isEmpty() ? tr("Not found")
                                          : tr("Replaced: %1").arg(targets.size()));
    return int(targets.size());
}
