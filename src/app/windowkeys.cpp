// The window's keys: cut, copy and paste of notes, moving them, Delete, Tab between the tree,
// the search field and the text, and every key shown in its action's tool tip.

#include "mainwindow.h"

#include "itemview.h"
#include "task.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTextBrowser>

#include <utility>

namespace
{

// The keys of an action after its text, as the menus show them.
void showKeysInToolTip(QAction* action)
{
    QString text = action->text();
    text.remove('&');
    if (text.endsWith("…"))
        text.chop(1);
    const QString keys = QKeySequence::listToString(action->shortcuts(), QKeySequence::NativeText);
    // Some texts name their key already.
    const QString tip =
        keys.isEmpty() || text.contains(keys) ? text : QString("%1 (%2)").arg(text, keys);
    if (action->toolTip() != tip)
        action->setToolTip(tip);
}

} // namespace

void MainWindow::wireKeys(QMenu* treeMenu)
{
    // The tree's keys act while the tree has the focus; the text keeps the same keys for
    // itself while it has.
    const auto treeKeys = [this](QAction* action, const QList<QKeySequence>& keys) {
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        treeView.addAction(action);
    };
    treeKeys(removeAction, {QKeySequence(Qt::Key_Delete)});
    treeKeys(moveUpAction, {QKeySequence(Qt::ALT | Qt::Key_Up)});
    treeKeys(moveDownAction, {QKeySequence(Qt::ALT | Qt::Key_Down)});
    treeKeys(moveLeftAction, {QKeySequence(Qt::ALT | Qt::Key_Left)});
    treeKeys(moveRightAction, {QKeySequence(Qt::ALT | Qt::Key_Right)});
    for (const char* name : {"moveLineUpAction", "moveLineDownAction"}) {
        auto* action = findChild<QAction*>(name);
        action->setShortcutContext(Qt::WidgetShortcut);
        itemView->textEdit->addAction(action);
    }

    const auto noteAction = [this, &treeKeys](const char* name, const QString& text,
                                              const QKeySequence& keys,
                                              void (MainWindow::*slot)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        treeKeys(action, {keys});
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    cutNoteAction =
        noteAction("cutNoteAction", tr("Cu&t note"), QKeySequence::Cut, &MainWindow::onCutNote);
    copyNoteAction =
        noteAction("copyNoteAction", tr("&Copy note"), QKeySequence::Copy, &MainWindow::onCopyNote);
    pasteNoteAction = noteAction("pasteNoteAction", tr("&Paste note"), QKeySequence::Paste,
                                 &MainWindow::onPasteNote);
    // What can be pasted is what the link commands can do with the note remembered.
    const auto followPaste = [this] { pasteNoteAction->setEnabled(pasteLinkAction->isEnabled()); };
    connect(pasteLinkAction, &QAction::changed, this, followPaste);
    followPaste();
    treeMenu->addSeparator();
    treeMenu->addActions({cutNoteAction, copyNoteAction, pasteNoteAction, removeAction});

    // Tab goes round the tree, the search field and the text.
    itemView->textEdit->setTabChangesFocus(true);

    for (QAction* action : findChildren<QAction*>()) {
        showKeysInToolTip(action);
        connect(action, &QAction::changed, action, [action] { showKeysInToolTip(action); });
    }
}

bool MainWindow::focusNextPrevChild(bool next)
{
    const QList<QWidget*> ring{&treeView, searchEdit, itemView ? itemView->textEdit : nullptr};
    const int at = ring.indexOf(focusWidget());
    if (at < 0 || !ring.last())
        return QMainWindow::focusNextPrevChild(next);
    for (int step = 1; step < ring.size(); ++step) {
        QWidget* target = ring.at((at + (next ? step : ring.size() - step)) % ring.size());
        if (target->isEnabled() && target->isVisible()) {
            target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

void MainWindow::onCutNote()
{
    onCopyNote();
    cutting = treeView.currentIndex().isValid();
}

void MainWindow::onCopyNote()
{
    const Task* current = treeView.currentTask();
    if (!current)
        return;
    onCopyLinkTask();
    cutting = false;
    // As the tree always did: the title goes to the clipboard as text.
    QGuiApplication::clipboard()->setText(current->data->name);
}

void MainWindow::onPasteNote()
{
    if (!pasteLinkAction->isEnabled())
        return;
    if (std::exchange(cutting, false))
        onMoveLinkTask();
    else
        onPasteLinkTask();
}
