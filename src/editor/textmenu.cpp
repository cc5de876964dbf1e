// The corrections of a misspelt word in the text's context menu.

#include "itemview.h"

#include "prompt.h"
#include "spellhighlighter.h"
#include "spelling.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextBrowser>

void ItemView::setSpelling(Spelling* checker)
{
    spelling = checker;
    {
        // A highlighter that goes takes its marks away, which the document would report as an
        // edit.
        const QSignalBlocker quiet(textEdit->document());
        delete highlighter;
    }
    highlighter = new SpellHighlighter(textEdit, checker);
}

// Puts the entries for the marked word under the point ahead of what the menu already holds, and
// adds nothing when the point is on no marked word. The actions belong to the menu and go when it
// is deleted.
void ItemView::addSpellingEntries(QMenu* menu, const QPoint& point)
{
    if (!highlighter || !spelling)
        return;
    // The point is in the viewport's coordinates, as cursorForPosition() expects.
    const QTextCursor word =
        highlighter->markedWordAt(textEdit->cursorForPosition(point).position());
    if (word.isNull())
        return;
    const QString misspelt = word.selectedText();
    QList<QAction*> entries;
    const QStringList suggestions = spelling->suggestions(misspelt, 7);
    for (const QString& suggestion : suggestions) {
        // A single ampersand in an action's text marks a shortcut key, so "R&D" is given as
        // "R&&D"; the slot below keeps the plain suggestion for the text.
        auto* entry = new QAction(QString(suggestion).replace('&', "&&"), menu);
        entry->setObjectName("spellingSuggestionAction");
        connect(entry, &QAction::triggered, this,
                [this, word, misspelt, suggestion] { replaceWord(word, misspelt, suggestion); });
        entries << entry;
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(tr("No suggestions"), menu);
        none->setObjectName("noSuggestionsAction");
        none->setEnabled(false);
        entries << none;
    }
    auto* add = new QAction(tr("Add to dictionary"), menu);
    add->setObjectName("addToDictionaryAction");
    connect(add, &QAction::triggered, this, [this, misspelt] {
        if (!spelling)
            return;
        // The word counts as right even when this fails, so the warning concerns only the saved
        // list.
        const Outcome added = spelling->addToPersonal(misspelt);
        if (!added)
            prompt::warning(tr("Spelling"), added.text());
    });
    auto* ignore = new QAction(tr("Ignore"), menu);
    ignore->setObjectName("ignoreWordAction");
    connect(ignore, &QAction::triggered, this, [this, misspelt] {
        if (spelling)
            spelling->ignore(misspelt);
    });
    entries << add << ignore;
    auto* separator = new QAction(menu);
    separator->setObjectName("spellingSeparator");
    separator->setSeparator(true);
    entries << separator;
    // An empty menu gives a null first action, and the entries are then appended.
    menu->insertActions(menu->actions().value(0), entries);
}

void ItemView::replaceWord(QTextCursor word, const QString& misspelt, const QString& correction)
{
    // The text may have changed while the menu was open.
    if (!textEdit->isEnabled() || textEdit->isReadOnly() || word.selectedText() != misspelt)
        return;
    // Inserting over the selection replaces the word in one undo step and leaves this cursor
    // behind the correction, where the next line puts the editor's own.
    word.insertText(correction);
    textEdit->setTextCursor(word);
}
