// The search beyond typing into the field: within one branch, the matches of the notes found
// marked in the text and gone through one at a time, and finding and replacing in the open note.

#include "mainwindow.h"

#include "findbar.h"
#include "itemview.h"
#include "notematches.h"
#include "proxymodel.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBrowser>

#include <utility>

namespace
{

// A branch drawn as the tree draws one: an item with two below it.
QIcon branchIcon()
{
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(60, 90, 140);
    painter.setPen(QPen(ink, 2));
    painter.drawLine(9, 12, 9, 26);
    painter.drawLine(9, 17, 17, 17);
    painter.drawLine(9, 26, 17, 26);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(4, 3, 11, 9), 2, 2);
    painter.setBrush(QColor(250, 210, 90));
    painter.drawRoundedRect(QRectF(17, 13, 11, 8), 2, 2);
    painter.drawRoundedRect(QRectF(17, 22, 11, 8), 2, 2);
    return QIcon(pixmap);
}

QList<QKeySequence> withKey(QKeySequence::StandardKey standard, const QKeySequence& key)
{
    // Keeps the platform's own keys and puts the given one in front if they lack it. F3 is thus
    // not listed twice where the platform already has it for FindNext.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(key))
        keys.prepend(key);
    return keys;
}

// The item after (or before) the given one, in the order the tree shows its items, among those
// the search shows; after the last comes the first again. Null where nothing is shown.
Task* adjacentShown(Task* root, Task* item, bool forward)
{
    // Goes down through the last visible child at each level. An item without visible children is
    // its own answer, which for the root means that nothing is shown.
    auto lastShownBelow = [](Task* top) {
        for (;;) {
            Task* last = nullptr;
            for (Task* child : top->children)
                if (child->visible)
                    last = child;
            if (!last)
                return top;
            top = last;
        }
    };
    // With A holding A1 and A2, and B after A, the order is A, A1, A2, B and then A again. A null
    // item starts at the first one shown.
    if (forward) {
        if (item)
            for (Task* child : item->children)
                if (child->visible)
                    return child;
        // Climbs until some level has a visible sibling further down: from A2 it finds none, goes
        // up to A and returns B.
        for (Task* at = item; at && at != root; at = at->parent) {
            const QList<Task*>& siblings = at->parent->children;
            for (qsizetype i = at->row() + 1; i < siblings.size(); ++i)
                if (siblings.at(i)->visible)
                    return siblings.at(i);
        }
        for (Task* child : root->children)
            if (child->visible)
                return child;
        return nullptr;
    }
    // The same order backwards: before B comes A2, the lowest item shown below the previous
    // sibling, and before A1 comes its parent A. With nothing earlier, the last item shown
    // follows.
    if (item && item != root) {
        const QList<Task*>& siblings = item->parent->children;
        for (qsizetype i = item->row() - 1; i >= 0; --i)
            if (siblings.at(i)->visible)
                return lastShownBelow(siblings.at(i));
        if (item->parent != root)
            return item->parent;
    }
    Task* last = lastShownBelow(root);
    return last == root ? nullptr : last;
}

} // namespace

// Has to run before setUpSearch(), which connects the action and puts it in the menu.
QAction* MainWindow::makeSearchBranchAction()
{
    searchBranchAction = new QAction(branchIcon(), tr("Search in the current branch"), this);
    searchBranchAction->setObjectName("searchBranchAction");
    searchBranchAction->setCheckable(true);
    searchBranchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    return searchBranchAction;
}

void MainWindow::setUpSearch(QMenu* editMenu)
{
    searchEdit->setToolTip(
        tr("<p>Finds the notes that hold every word, in any order, in the title or the text."
           "</p><p><b>\"a phrase\"</b> must stand as written; <b>-word</b> or "
           "<b>-\"a phrase\"</b> must not stand in the note; <b>#word</b> is looked for in "
           "titles alone. Capitals and small letters match each other.</p>"
           "<p>Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the previous "
           "one; Escape clears the search.</p>"));
    connect(searchBranchAction, &QAction::toggled, this, &MainWindow::onSearchBranchToggled);

    // The bar is handed noteMatches, so that has to be made first; both work on the same text
    // field.
    noteMatches = new NoteMatches(itemView->textEdit);
    findBar = new FindBar(itemView->textEdit, noteMatches, itemView);
    itemView->layout()->addWidget(findBar);

    auto addEntry = [editMenu, this](const char* name, const QString& text,
                                     const QList<QKeySequence>& keys, auto slot) {
        QAction* entry = editMenu->addAction(text);
        entry->setObjectName(name);
        entry->setShortcuts(keys);
        connect(entry, &QAction::triggered, this, slot);
        return entry;
    };
    addEntry("findNextAction", tr("Find &next"), withKey(QKeySequence::FindNext, Qt::Key_F3),
             &MainWindow::onFindNext);
    addEntry("findPreviousAction", tr("Find p&revious"),
             withKey(QKeySequence::FindPrevious, Qt::SHIFT | Qt::Key_F3),
             &MainWindow::onFindPrevious);
    editMenu->addAction(searchBranchAction);
    editMenu->addSeparator();
    // Ctrl+F finds in the note while its text has the focus (onFind); the entry does wherever.
    addEntry("findInNoteAction", tr("Find in the n&ote"), {}, [this] {
        if (itemView->textEdit->isEnabled())
            findBar->open(false);
    });
    addEntry("replaceInNoteAction", tr("Re&place in the note"),
             withKey(QKeySequence::Replace, Qt::CTRL | Qt::Key_H), [this] {
                 if (itemView->textEdit->isEnabled())
                     findBar->open(true);
             });

    // Enter and Shift+Enter in the search field go through the matches, as F3 and Shift+F3.
    auto addFieldKeys = [this](const char* name, const QString& text,
                               const QList<QKeySequence>& keys, bool forward) {
        // Named for the list of keys in Help.
        auto* action = new QAction(text, searchEdit);
        action->setObjectName(name);
        action->setShortcuts(keys);
        // Limits the keys to the field itself, so that Return keeps its meaning elsewhere.
        // Key_Enter is the one on the keypad.
        action->setShortcutContext(Qt::WidgetShortcut);
        searchEdit->addAction(action);
        connect(action, &QAction::triggered, this, [this, forward] { stepThroughFound(forward); });
    };
    addFieldKeys("searchNextAction", tr("Next match of the search"),
                 {Qt::Key_Return, Qt::Key_Enter}, true);
    addFieldKeys("searchPreviousAction", tr("Previous match of the search"),
                 {Qt::SHIFT | Qt::Key_Return, Qt::SHIFT | Qt::Key_Enter}, false);

    // After the editor has loaded the note made current.
    connect(&treeView, &MyTreeView::switchTask, this, &MainWindow::showFoundMatches);
    // Qt calls slots in the order they were connected, so both connections have to be made after
    // those that load the editor.
    connect(&treeView, &MyTreeView::loadEditor, this, &MainWindow::showFoundMatches);
}

// Opens the bar if the focus is in the note's text or already inside the bar. False tells the
// caller that the key is not meant for the note.
bool MainWindow::findInNoteWithFocus()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != itemView->textEdit && !findBar->isAncestorOf(focus)))
        return false;
    findBar->open(false);
    return true;
}

// An active find in the bar takes precedence; otherwise the key steps through the matches of the
// tree's search.
void MainWindow::onFindNext()
{
    if (findBar->finding())
        findBar->findNext();
    else
        stepThroughFound(true);
}

void MainWindow::onFindPrevious()
{
    if (findBar->finding())
        findBar->findPrevious();
    else
        stepThroughFound(false);
}

void MainWindow::onSearchBranchToggled(bool on)
{
    if (on) {
        searchBranchIndex = currentSourceIndex();
        // A running search may leave no current note; the one remembered in beforeSearch then
        // gives the branch.
        if (!searchBranchIndex.isValid() && searching)
            searchBranchIndex = model->indexOfTask(noteItem(beforeSearch));
        if (!searchBranchIndex.isValid()) {
            // Without the blocker, unticking the action would call this slot again with on false
            // and could run the search anew for nothing.
            const QSignalBlocker quiet(searchBranchAction);
            searchBranchAction->setChecked(false);
            statusBar()->showMessage(tr("Choose the note whose branch to search"));
            return;
        }
    }
    // The words are the same but the scope is not, so a running search is done again, for
    // switching off as well.
    if (searching)
        onSearchEdited();
    if (on) {
        searchEdit->setFocus(Qt::ShortcutFocusReason);
        searchEdit->selectAll();
    }
}

Task* MainWindow::noteItem(const QString& itemId) const
{
    // The note's id is what stands before the last '#': "abc#2" is looked up as "abc". Without a
    // '#' left() gets -1 and returns the whole string. The item is then the one of the note's
    // clones that answers to the full id.
    const TaskData* note = itemsById.value(itemId.left(itemId.lastIndexOf('#')));
    if (note)
        for (Task* item : note->items)
            if (item->hasId(itemId))
                return item;
    return nullptr;
}

// Null stands for the whole tree. The call can untick the action, so it is more than a query.
const Task* MainWindow::searchBranch()
{
    if (!searchBranchAction || !searchBranchAction->isChecked())
        return nullptr;
    if (!searchBranchIndex.isValid()) {
        // The branch is gone, with a removal or a reload: the search takes the whole tree.
        const QSignalBlocker quiet(searchBranchAction);
        searchBranchAction->setChecked(false);
        return nullptr;
    }
    return model->taskFromIndex(searchBranchIndex);
}

void MainWindow::markSearchTerms()
{
    QList<NoteMatches::Term> terms;
    for (const SearchQuery::Term& term : model->searchEngine().query().wanted())
        terms.append({term.text, term.where == SearchQuery::Where::Title});
    noteMatches->setSearchTerms(terms);
}

QString MainWindow::searchResultText(int matches, const Task* branch) const
{
    if (!branch)
        return matches == 0   ? tr("No notes match")
               : matches == 1 ? tr("1 note matches")
                              : tr("%1 notes match").arg(matches);
    const QString title = branch->data->name;
    // The number is filled in before the title: a title that itself contains "%1" would otherwise
    // have the number put into it.
    return matches == 0   ? tr("No notes match in the branch “%1”").arg(title)
           : matches == 1 ? tr("1 note matches in the branch “%1”").arg(title)
                          : tr("%1 notes match in the branch “%2”").arg(matches).arg(title);
}

// Within the note shown the step goes to its next match; past its last, to the first match of
// the next note found (before its first, to the last match of the note found before).
void MainWindow::stepThroughFound(bool forward)
{
    if (!searching)
        return;
    Task* current = treeView.currentTask();
    // A disabled text field means that the current note is not open in it, so there is no match to
    // step to.
    const bool shown = current && itemView->textEdit->isEnabled();
    if (shown && (forward ? noteMatches->selectNext() : noteMatches->selectPrevious()))
        return;
    const SearchEngine& engine = model->searchEngine();
    auto found = [&engine](const Task* item) { return engine.found(item->data); };
    Task* next = nullptr;
    // A note found but not yet opened is the first to go to.
    if (current && !shown && current->visible && found(current)) {
        next = current;
    } else {
        Task* first = nullptr;
        // first remembers where the round began, so a round without a match ends. From A among A,
        // B and C it looks at B, C and A and stops on meeting B again. If the current note is the
        // only one found, the round comes back to it.
        for (Task* item = adjacentShown(rootTask(), current, forward); item && item != first;
             item = adjacentShown(rootTask(), item, forward)) {
            if (found(item)) {
                next = item;
                break;
            }
            if (!first)
                first = item;
        }
    }
    if (!next)
        return;
    // Must be set before the current item changes, as that leads to showFoundMatches(), which uses
    // it up. Going backwards enters a note at its last match.
    landOnLast = !forward;
    // Making the current item current again would signal nothing, so the note is loaded and marked
    // directly.
    if (next == current) {
        if (!shown)
            itemView->onLoadEditor(current);
        showFoundMatches();
        return;
    }
    // The view shows the proxy's rows, so the model's index is translated first. The items above
    // are expanded so that the match is not hidden in a closed branch.
    const QModelIndex index = proxyModel->mapFromSource(model->indexOfTask(next));
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        treeView.expand(up);
    treeView.setCurrentIndex(index);
}

void MainWindow::showFoundMatches()
{
    // Reset before the early return, so that a step that came to nothing does not affect the next
    // note opened.
    const bool last = std::exchange(landOnLast, false);
    if (!searching || !itemView->textEdit->isEnabled())
        return;
    if (last)
        noteMatches->selectLast();
    else
        noteMatches->selectFirst();
}
