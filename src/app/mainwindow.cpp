#include "mainwindow.h"

#include "busy.h"
#include "debuglog.h"
#include "document.h"
#include "helpmenu.h"
#include "itemview.h"
#include "prompt.h"
#include "proxymodel.h"
#include "quitsignal.h"
#include "settings.h"
#include "spellingmenu.h"
#include "task.h"
#include "taskmodel.h"
#include "toolicons.h"
#include "treeexport.h"
#include "treeimport.h"
#include "undohistory.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTime>
#include <QToolBar>

namespace
{

// Every drawn size, so that the desktop picks a sharp one for the title bar and the task list.
QIcon appIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QString(":/icons/app/kestrelbook-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(tr("Kestrelbook"));
    setWindowIcon(appIcon());

    auto* bar = new QMenuBar;
    QMenu* fileMenu = bar->addMenu(tr("&File"));
    QMenu* treeMenu = bar->addMenu(tr("&Tree"));
    QMenu* editMenu = bar->addMenu(tr("&Edit"));
    // Keys, the welcome notes and About; they work without a tree as well.
    help::addMenu(this, bar);

    toolBar = new QToolBar(this);

    // The actions belong to the window so that they go with it.
    auto toolAction = [this](const char* name, const char* icon, const QString& text) {
        auto* action = new QAction(text, this);
        toolicons::setIcon(action, icon, palette());
        action->setObjectName(name);
        return action;
    };
    undoAction =
        toolAction("undoAction", "icons8-undo-32.png", tr("Отменить редактирование Ctrl+Z"));
    redoAction =
        toolAction("redoAction", "icons8-redo-32.png", tr("Восстановить редактирование Ctrl+Y"));
    saveAction = toolAction("saveAction", "icons8-save-32.png", tr("Сохранить"));
    insertNoteAction = toolAction("insertNoteAction", "icons8-note-32.png", tr("Добавить заметку"));
    insertSubNoteAction =
        toolAction("insertSubNoteAction", "icons8-subnote-32", tr("Добавить подзаметку"));
    insertTaskAction = toolAction("insertTaskAction", "icons8-v-32.png", tr("Добавить задачу"));
    insertSubTaskAction =
        toolAction("insertSubTaskAction", "icons8-vv-32.png", tr("Добавить подзадачу"));
    moveLeftAction = toolAction("moveLeftAction", "icons8-left-30.png", tr("Переместить влево"));
    moveRightAction =
        toolAction("moveRightAction", "icons8-right-30.png", tr("Переместить вправо"));
    moveUpAction = toolAction("moveUpAction", "icons8-up-30.png", tr("Переместить вверх"));
    moveDownAction = toolAction("moveDownAction", "icons8-down-30.png", tr("Переместить вниз"));
    syncAction = toolAction("syncAction", "icons8-cloud-sync-32.png", tr("Синхронизация "));
    copyLinkAction = toolAction("copyLinkAction", "icons8-clone-src-32.png",
                                tr("Скопировать ссылку на заметку"));
    pasteLinkAction =
        toolAction("pasteLinkAction", "icons8-clone-dst-32.png", tr("Вставить ссылку на заметку"));
    moveLinkAction = toolAction("moveLinkAction", "icons8-move-32.png", tr("Переместить заметку"));
    removeAction = toolAction("removeAction", "icons8-del-32.png", tr("Удалить заметку"));
    reloadAction =
        toolAction("reloadAction", "icons8-reload-32.png", tr("Отмена последних изменений"));
    clearSearchAction =
        toolAction("clearSearchAction", "icons8-multiply-32.png", tr("Очистить поиск"));

    saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    copyLinkAction->setEnabled(true);
    pasteLinkAction->setEnabled(false);
    moveLinkAction->setEnabled(false);

    toolBar->addActions({saveAction, syncAction, insertNoteAction, insertSubNoteAction,
                         insertTaskAction, insertSubTaskAction, undoAction, redoAction,
                         moveLeftAction, moveRightAction, moveUpAction, moveDownAction,
                         copyLinkAction, pasteLinkAction, moveLinkAction, removeAction,
                         reloadAction});
    searchEdit = new QLineEdit;
    searchEdit->setFixedWidth(60);
    toolBar->addWidget(searchEdit);
    toolBar->addAction(clearSearchAction);
    toolBar->addAction(makeSearchBranchAction());
    addToolBar(toolBar);
    // Drawn in the palette's colours, and again when the desktop changes it.
    toolicons::followPalette(this);

    showPlannedAction = treeMenu->addAction(tr("Show planned time"));
    showPlannedAction->setObjectName("showPlannedAction");
    showPlannedAction->setCheckable(true);
    showElapsedAction = treeMenu->addAction(tr("Show elapsed time"));
    showElapsedAction->setObjectName("showElapsedAction");
    showElapsedAction->setCheckable(true);
    mathAction = editMenu->addAction(tr("Math enable"));
    mathAction->setObjectName("mathAction");
    mathAction->setCheckable(true);
    sortAction = treeMenu->addAction(tr("Sort by title (A-Z)"));
    sortAction->setObjectName("sortAction");
    sortAction->setCheckable(false);

    setMenuBar(bar);

    // Quitting goes through the window's close, so that the exit's save runs; it works in a
    // window that opened no tree as well. Asked for while a box is open (see WidgetPromptHandler)
    // or a command runs, it goes on once that is over.
    quitAction = new QAction(tr("&Quit"), this);
    quitAction->setObjectName("quitAction");
    quitAction->setShortcuts(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [this] { closeWhenIdle(this); });

    workspace = QDir::currentPath();
    doc = new Document(this);
    model = doc->taskModel();
    itemView = new ItemView(model, &treeView);
    // One undo for the tree's commands and the typing, wherever the focus is.
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    const Document::StartOutcome start = doc->start();
    started = start.state;
    // Its box has said which copy has the workspace; main ends this one.
    if (started == Document::Start::AnotherCopyRuns)
        return;
    if (started != Document::Start::Started) {
        if (!start.reason.isEmpty())
            tellNoTreeDocument(start.reason);
        // Nothing here works without a tree document.
        for (QAction* action : toolBar->actions())
            action->setEnabled(false);
        searchEdit->setEnabled(false);
        fileMenu->addAction(quitAction);
        return;
    }
    // What the user works on, for the document's saves and reloads.
    doc->currentTask = [this] { return treeView.currentTask(); };
    // What the editor holds once stored is in the tree: its document counts as modified again
    // only when the user types more, which a save that runs meanwhile has not got.
    doc->storeEditor = [this] {
        Task* current = treeView.currentTask();
        if (!current || !itemView->textEdit->isEnabled())
            return;
        itemView->onSaveEditor(current);
        itemView->textEdit->document()->setModified(false);
    };
    doc->editorEdited = [this] { return itemView->textEdit->document()->isModified(); };
    connect(itemView->textEdit->document(), &QTextDocument::contentsChanged, doc,
            &Document::editorChanged);

    // The window owns the proxy, so that nothing outlives it unowned.
    proxyModel = new ProxyModel(this);
    proxyModel->taskModel = model;
    proxyModel->setSourceModel(model);
    treeView.taskModel = model;
    treeView.setModel(proxyModel);

    splitter = new QSplitter;
    splitter->setObjectName("splitter");
    splitter->addWidget(&treeView);
    splitter->addWidget(itemView);
    setCentralWidget(splitter);
    // Made now rather than at its first message, so that the tree does not shrink then.
    statusBar();

    connect(showElapsedAction, &QAction::triggered, this, &MainWindow::onElapsedTimeChanged);
    connect(showPlannedAction, &QAction::triggered, this, &MainWindow::onPlannedTimeChanged);
    connect(mathAction, &QAction::triggered, this, &MainWindow::onMathChanged);
    connect(sortAction, &QAction::triggered, this, &MainWindow::onSort);
    resize(1000, 600);
    connect(saveAction, &QAction::triggered, this, &MainWindow::onSaveXml);
    connect(reloadAction, &QAction::triggered, this, [this] {
        if (doc->mayDiscardChanges())
            onReload();
    });
    connect(insertTaskAction, &QAction::triggered, this, &MainWindow::onInsertNewTask);
    connect(insertSubTaskAction, &QAction::triggered, this, &MainWindow::onInsertNewSubTask);
    connect(insertNoteAction, &QAction::triggered, this, &MainWindow::onInsertNewNote);
    connect(insertSubNoteAction, &QAction::triggered, this, &MainWindow::onInsertNewSubNote);
    connect(moveDownAction, &QAction::triggered, this, &MainWindow::onMoveTaskDown);
    connect(moveUpAction, &QAction::triggered, this, &MainWindow::onMoveTaskUp);
    connect(moveLeftAction, &QAction::triggered, this, &MainWindow::onMoveTaskLeft);
    connect(moveRightAction, &QAction::triggered, this, &MainWindow::onMoveTaskRight);
    connect(copyLinkAction, &QAction::triggered, this, &MainWindow::onCopyLinkTask);
    connect(pasteLinkAction, &QAction::triggered, this, &MainWindow::onPasteLinkTask);
    connect(moveLinkAction, &QAction::triggered, this, &MainWindow::onMoveLinkTask);
    connect(removeAction, &QAction::triggered, this, &MainWindow::onRemoveTask);
    connect(syncAction, &QAction::triggered, this, &MainWindow::onSync);
    undoHistory = new UndoHistory(doc->history(), itemView->typing, this);
    connect(undoAction, &QAction::triggered, undoHistory, &UndoHistory::undo);
    connect(redoAction, &QAction::triggered, undoHistory, &UndoHistory::redo);
    connect(&treeView, &MyTreeView::deleteKeyEvent, this, &MainWindow::onRemoveTask);
    connect(&treeView, &MyTreeView::insertKeyEvent, this, &MainWindow::onInsertNewTask);
    connect(&treeView, &MyTreeView::insertAltKeyEvent, this, &MainWindow::onInsertNewSubTask);
    connect(&treeView, &QAbstractItemView::doubleClicked, &treeView,
            &MyTreeView::onTreeDoubleClicked);
    connect(&treeView, &QTreeView::collapsed, &treeView, &MyTreeView::onCollapsed);
    connect(&treeView, &QTreeView::expanded, &treeView, &MyTreeView::onExpanded);
    connect(&treeView, &MyTreeView::switchTask, itemView, &ItemView::onSwitchTask);
    connect(&treeView, &MyTreeView::loadEditor, itemView, &ItemView::onLoadEditor);
    connect(itemView->linksLabel, &QLabel::linkActivated, &treeView, &MyTreeView::focus2);
    connect(itemView, &ItemView::dataChanged, model, &QAbstractItemModel::dataChanged);
    connect(itemView, &ItemView::saveChanged, this, &MainWindow::onSaveChanged);
    connect(model, &TaskModel::saveChanged, this, &MainWindow::onSaveChanged);
    connect(doc, &Document::saveAvailable, saveAction, &QAction::setEnabled);
    connect(doc, &Document::saved, itemView, [this](bool editorSaved) {
        if (!editorSaved)
            return;
        itemView->modifiedMark = false;
        // The document tells the save action's state itself; the editor's report of its emptied
        // undo history would walk the whole tree to find out what the document knows.
        const QSignalBlocker quiet(itemView);
        QTextDocument* document = itemView->textEdit->document();
        document->setUndoRedoEnabled(false);
        document->setUndoRedoEnabled(true);
    });
    connect(doc, &Document::saved, this, [this] {
        statusBar()->showMessage(tr("Saved at %1").arg(QTime::currentTime().toString("hh:mm")));
    });
    connect(doc, &Document::told, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(doc, &Document::synced, this, &MainWindow::showSyncResult);
    connect(doc, &Document::reloaded, this, &MainWindow::showReloadedTree);
    connect(doc, &Document::titleChanged, this, &QWidget::setWindowTitle);
    connect(searchEdit, &QLineEdit::textEdited, this, &MainWindow::onSearchEdited);
    // As if the user typed the text into the search field.
    connect(doc, &Document::searchRequested, this, [this](const QString& text) {
        searchEdit->setText(text);
        onSearchEdited();
        searchEdit->setFocus(Qt::OtherFocusReason);
    });
    connect(clearSearchAction, &QAction::triggered, this, &MainWindow::onClearSearch);

    fileMenu->addAction(saveAction);
    QAction* openAction = fileMenu->addAction(tr("Открыть"));
    openAction->setObjectName("openAction");
    connect(openAction, &QAction::triggered, this, &MainWindow::onOpen);
    QAction* importAction = fileMenu->addAction(tr("&Import…"));
    importAction->setObjectName("importAction");
    connect(importAction, &QAction::triggered, this, [this] {
        const QModelIndex added = treeimport::importTree(this, doc, currentSourceIndex());
        if (added.isValid()) {
            const QModelIndex shown = proxyModel->mapFromSource(added);
            treeView.expand(shown.parent());
            treeView.setCurrentIndex(shown);
            saveAction->setEnabled(true);
        }
    });
    QAction* exportAction = fileMenu->addAction(tr("&Export…"));
    exportAction->setObjectName("exportAction");
    connect(exportAction, &QAction::triggered, this,
            [this] { treeexport::exportTree(this, doc, nullptr); });
    QAction* exportBranchAction = fileMenu->addAction(tr("Export the &branch…"));
    exportBranchAction->setObjectName("exportBranchAction");
    connect(exportBranchAction, &QAction::triggered, this, [this] {
        if (const Task* current = treeView.currentTask())
            treeexport::exportTree(this, doc, current);
    });
    fileMenu->addAction(syncAction);
    fileMenu->addSeparator();
    fileMenu->addAction(quitAction);

    treeMenu->addActions({moveUpAction, moveDownAction, moveLeftAction, moveRightAction});
    treeMenu->addSeparator();
    // The file menu opens tree documents; a new note belongs to the tree.
    newAction = treeMenu->addAction(tr("&New note"));
    newAction->setObjectName("newAction");
    newAction->setShortcuts(QKeySequence::New);
    connect(newAction, &QAction::triggered, this, &MainWindow::onNewNote);
    renameAction = treeMenu->addAction(tr("&Rename"));
    renameAction->setObjectName("renameAction");
    renameAction->setShortcut(QKeySequence(Qt::Key_F2));
    connect(renameAction, &QAction::triggered, this, &MainWindow::onRename);

    connect(doc, &Document::replayed, this, &MainWindow::showReplayed);
    wireUndo();
    editMenu->addActions({undoAction, redoAction});
    editMenu->addSeparator();
    auto addEditEntry = [editMenu, this](const char* name, const QString& text,
                                         const QKeySequence& keys, void (ItemView::*slot)()) {
        QAction* entry = editMenu->addAction(text);
        entry->setObjectName(name);
        entry->setShortcut(keys);
        connect(entry, &QAction::triggered, itemView, slot);
    };
    addEditEntry("moveLineUpAction", tr("&Переместить строку ввверх"),
                 QKeySequence(Qt::ALT | Qt::Key_Up), &ItemView::onAltUp);
    addEditEntry("moveLineDownAction", tr("&Переместить строку вниз"),
                 QKeySequence(Qt::ALT | Qt::Key_Down), &ItemView::onAltDown);
    editMenu->addSeparator();
    addEditEntry("timerNowAction", tr("&Дата и время"), QKeySequence(Qt::ALT | Qt::Key_0),
                 &ItemView::onTimerNow);
    addEditEntry("timerStartAction", tr("&Начало периода"), QKeySequence(Qt::ALT | Qt::Key_1),
                 &ItemView::onTimerStart);
    addEditEntry("timerStopAction", tr("&Конец периода"), QKeySequence(Qt::ALT | Qt::Key_2),
                 &ItemView::onTimerStop);
    editMenu->addSeparator();
    findAction = editMenu->addAction(tr("&Find"));
    findAction->setObjectName("findAction");
    findAction->setShortcuts(QKeySequence::Find);
    connect(findAction, &QAction::triggered, this, &MainWindow::onFind);
    escapeSearchAction = new QAction(tr("Clear the search"), searchEdit);
    escapeSearchAction->setObjectName("escapeSearchAction");
    escapeSearchAction->setShortcut(QKeySequence(Qt::Key_Escape));
    escapeSearchAction->setShortcutContext(Qt::WidgetShortcut);
    searchEdit->addAction(escapeSearchAction);
    connect(escapeSearchAction, &QAction::triggered, this, &MainWindow::onEscapeSearch);
    setUpSearch(editMenu);
    editMenu->addSeparator();
    QAction* noteHistoryAction = editMenu->addAction(tr("Note &history…"));
    noteHistoryAction->setObjectName("noteHistoryAction");
    connect(noteHistoryAction, &QAction::triggered, this, &MainWindow::onNoteHistory);
    // Edit > Spelling, and the marks and corrections in the editor's text.
    new SpellingMenu(editMenu, itemView, spelling::findDictionaries(), this);
    wireContextMenus();
    wireKeys(treeMenu);
    connect(model, &TaskModel::dropped, this, &MainWindow::showDropped);

    onReload();
    setWindowTitle(doc->titleBase());
    restoreWindowState();
}

MainWindow::~MainWindow()
{
    // It refers to the editor's typing, which goes first.
    delete undoHistory;
    undoHistory = nullptr;
    doc->finish();
    delete itemView;
    itemView = nullptr;
    // The view must not outlive the tree it shows.
    treeView.setModel(nullptr);
    delete doc;
}

QTimer* MainWindow::timer(int which)
{
    return doc->timer(which);
}

Task* MainWindow::rootTask() const
{
    return doc->rootTask();
}

void MainWindow::tellNoTreeDocument(const QString& why)
{
    // Wrapped, so that the whole line shows in the window's default width.
    auto* line = new QLabel(tr("No tree document is open: %1").arg(why));
    line->setWordWrap(true);
    statusBar()->addWidget(line, 1);
}

QModelIndex MainWindow::currentSourceIndex() const
{
    return sourceIndexOf(treeView.currentIndex());
}

bool MainWindow::onOpen()
{
    return doc->open();
}

void MainWindow::onAbout()
{
    prompt::about(tr("About Kestrelbook"),
                  tr("<h3>Kestrelbook %1</h3>"
                     "<p>A personal tree of notes and tasks, kept in one XML file.</p>"
                     "<p>Built with Qt %2, running on Qt %3.</p>")
                      .arg(QStringLiteral(KBK_VERSION), QStringLiteral(QT_VERSION_STR),
                           QString::fromLatin1(qVersion())));
}

void MainWindow::onSearchEdited()
{
    const busy::Scope busy;
    const QString text = searchEdit->text();
    // The item the user was on when the search began, to come back to once it is over: the
    // search may hide it, and the view then forgets it.
    if (!searching) {
        if (const Task* current = treeView.currentTask())
            beforeSearch = current->id();
        expandedBeforeSearch = treeView.expandedIds();
    }
    searching = !text.isEmpty();
    itemView->onSaveEditor(treeView.currentTask());
    const Task* branch = searchBranch();
    if (!text.isEmpty())
        model->searchEngine().search(rootTask(), text, branch);
    else
        model->searchEngine().clearSearch(rootTask());
    markSearchTerms();
    itemView->onLoadEditor(nullptr);
    qCDebug(kbkDebug) << "inv:proxyModel->invalidate()";
    proxyModel->invalidate();
    if (text.isEmpty()) {
        // With the search over, the tree is open as it was, and where the current note is;
        // the current note is there to be edited again.
        treeView.expandIds(expandedBeforeSearch);
        if (!treeView.currentIndex().isValid())
            treeView.focus2(beforeSearch);
        for (QModelIndex up = treeView.currentIndex().parent(); up.isValid(); up = up.parent())
            treeView.expand(up);
        itemView->onLoadEditor(treeView.currentTask());
        statusBar()->clearMessage();
        return;
    }
    statusBar()->showMessage(searchResultText(model->searchEngine().matchCount(), branch));
}

void MainWindow::onFind()
{
    if (findInNoteWithFocus())
        return;
    searchEdit->setFocus(Qt::ShortcutFocusReason);
    searchEdit->selectAll();
}

void MainWindow::onEscapeSearch()
{
    if (searchEdit->text().isEmpty())
        treeView.setFocus(Qt::ShortcutFocusReason);
    else
        onClearSearch();
}

void MainWindow::onClearSearch()
{
    searchEdit->setText(QString());
    onSearchEdited();
}

void MainWindow::onSaveTmp()
{
    doc->saveTmp();
}

void MainWindow::onSaveXml()
{
    doc->saveXml(true);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Kept as the user left it: the exit's save waits in the event loop, where a fit of the
    // title column that an expand left pending would change it.
    storeWindowState();
    if (!doc->mayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::onTimerWatch()
{
    doc->timerWatch();
}

void MainWindow::watch()
{
    doc->watch();
}

void MainWindow::onSync()
{
    doc->sync();
}

void MainWindow::lockTimers()
{
    doc->lockTimers();
}

void MainWindow::unlockTimers()
{
    doc->unlockTimers();
}

void MainWindow::onReload()
{
    itemView->passwordEdit->setText(QString());
    doc->reload();
    showElapsedAction->setChecked(settings.elapsed_time);
    showPlannedAction->setChecked(settings.planned_time);
}

void MainWindow::showReplayed(const Task* place)
{
    const QModelIndex shown = proxyModel->mapFromSource(model->indexOfTask(place));
    if (shown.isValid()) {
        treeView.setCurrentIndex(shown);
        for (QModelIndex up = shown.parent(); up.isValid(); up = up.parent())
            treeView.expand(up);
    } else if (!treeView.currentIndex().isValid()) {
        // A note that is gone must not stay open for typing into nowhere.
        itemView->onLoadEditor(nullptr);
    }
    // The tint of a note's places changes with their number.
    treeView.viewport()->update();
}

void MainWindow::showReloadedTree(const QString& itemId)
{
    qCDebug(kbkDebug) << "inv:proxyModel->invalidate()";
    if (proxyModel)
        proxyModel->invalidate();
    // The tree document read before the tree says which time columns show.
    model->setColumnsShown(settings.planned_time, settings.elapsed_time,
                           proxyModel ? &proxyModel->levelsMapped() : nullptr);
    // Without a tree there is no note to edit.
    itemView->setEnabled(model->isLoaded());
    if (!model->isLoaded())
        itemView->onLoadEditor(nullptr);
    enableTreeCommands(model->isLoaded());
    treeView.focus2(itemId);
    // An id that names no note (a tree made elsewhere) leaves the first note current, so that
    // the editor always shows the note that typing goes into.
    if (!treeView.currentIndex().isValid() && proxyModel)
        treeView.setCurrentIndex(proxyModel->index(0, 0, treeView.rootIndex()));
}

void MainWindow::enableTreeCommands(bool enabled)
{
    for (QAction* action :
         {insertNoteAction, insertSubNoteAction, insertTaskAction, insertSubTaskAction,
          moveLeftAction, moveRightAction, moveUpAction, moveDownAction, removeAction,
          clearSearchAction, sortAction, newAction, renameAction, findAction})
        if (action)
            action->setEnabled(enabled);
    // An import goes into the tree that was read, and an export writes it.
    for (const char* name : {"importAction", "exportAction", "exportBranchAction"})
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(enabled);
    searchEdit->setEnabled(enabled);
    showUndoState();
    if (!enabled) {
        // With nothing read there is nothing to save over the database file.
        saveAction->setEnabled(false);
        for (QAction* action : {copyLinkAction, pasteLinkAction, moveLinkAction})
            action->setEnabled(false);
    } else if (!copyLinkAction->isEnabled()) {
        // Back from a tree that could not be read; the remembered item went with it.
        resetLinkActions();
    }
}

void MainWindow::showSyncResult(bool succeeded, const QString& why)
{
    statusBar()->showMessage(succeeded ? tr("Synchronised")
                                       : tr("Synchronisation failed: %1").arg(why));
}
