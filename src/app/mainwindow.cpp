#include "mainwindow.h"

#include "busy.h"
#include "inputlimits.h"
#include "itemview.h"
#include "prompt.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolBar>

#include <climits>

namespace
{

void startPeriodic(QTimer& timer, int periodSeconds)
{
    // A period past the timer's 32-bit millisecond range is unsupported; it is held at the
    // longest one rather than overflowing into a short or negative interval.
    if (periodSeconds != 0)
        timer.start(int(qMin(qint64(periodSeconds) * 1000, qint64(INT_MAX))));
}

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

    toolBar = new QToolBar(this);

    // The actions belong to the window so that they go with it.
    auto newAction = [this](const char* icon, const QString& text) {
        return new QAction(QIcon(QPixmap(QString(":/icons/") + icon)), text, this);
    };
    undoAction = newAction("icons8-undo-32.png", "Отменить редактирование Ctrl+Z");
    redoAction = newAction("icons8-redo-32.png", "Восстановить редактирование Ctrl+Y");
    saveAction = newAction("icons8-save-32.png", "Сохранить");
    insertNoteAction = newAction("icons8-note-32.png", "Добавить заметку");
    insertSubNoteAction = newAction("icons8-subnote-32", "Добавить подзаметку");
    insertTaskAction = newAction("icons8-v-32.png", "Добавить задачу");
    insertSubTaskAction = newAction("icons8-vv-32.png", "Добавить подзадачу");
    moveLeftAction = newAction("icons8-left-30.png", "Переместить влево");
    moveRightAction = newAction("icons8-right-30.png", "Переместить вправо");
    moveUpAction = newAction("icons8-up-30.png", "Переместить вверх");
    moveDownAction = newAction("icons8-down-30.png", "Переместить вниз");
    syncAction = newAction("icons8-cloud-sync-32.png", "Синхронизация ");
    copyLinkAction = newAction("icons8-clone-src-32.png", "Скопировать ссылку на заметку");
    pasteLinkAction = newAction("icons8-clone-dst-32.png", "Вставить ссылку на заметку");
    moveLinkAction = newAction("icons8-move-32.png", "Переместить заметку");
    removeAction = newAction("icons8-del-32.png", "Удалить заметку");
    reloadAction = newAction("icons8-reload-32.png", "Отмена последних изменений");
    clearSearchAction = newAction("icons8-multiply-32.png", "Очистить поиск");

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
    addToolBar(toolBar);

    showPlannedAction = treeMenu->addAction("Show planned time");
    showPlannedAction->setCheckable(true);
    showElapsedAction = treeMenu->addAction("Show elapsed time");
    showElapsedAction->setCheckable(true);
    mathAction = editMenu->addAction("Math enable");
    mathAction->setCheckable(true);
    sortAction = treeMenu->addAction("Sort by title (A-Z)");
    sortAction->setCheckable(false);

    setMenuBar(bar);

    root = new Task("root", 0, 0);
    model = new TaskModel(root);
    itemView = new ItemView(model, &treeView);

    // A pipe in its place would hold the start for ever; it counts as a file that cannot open.
    if (const QString reason = notRegularFileReason("kbk.ini"); !reason.isEmpty()) {
        qWarning().noquote() << "kbk.ini" << reason;
        return;
    }
    QFile lastDocument("kbk.ini");
    if (!lastDocument.open(QIODevice::ReadOnly | QIODevice::Text)) {
        tellNoTreeDocument("there is no kbk.ini in " + QDir::currentPath() +
                           " to name one. Run kestrelbook-start for a ready workspace, or put "
                           "the path of a tree document into kbk.ini and start again.");
        return;
    }
    settings.document_path = QString::fromUtf8(lastDocument.readAll());
    lastDocument.close();

    settings.load_status = settings.read();
    if (settings.load_status == 1) {
        const QString missing = settings.document_path;
        settings.document_path = "default.json";
        settings.write();
        tellNoTreeDocument(missing + " was not found. Fill in default.json, written here, "
                                     "name it in kbk.ini and start again.");
        return;
    }
    if (settings.load_status != 0) {
        tellNoTreeDocument(settings.document_path +
                           " could not be used, as the message said. Mend it and start again.");
        return;
    }

    // The window owns the proxy, so that nothing outlives it unowned.
    proxyModel = new ProxyModel(this);
    proxyModel->taskModel = model;
    proxyModel->setSourceModel(model);
    treeView.taskModel = model;
    treeView.setModel(proxyModel);

    auto* splitter = new QSplitter;
    splitter->addWidget(&treeView);
    splitter->addWidget(itemView);
    setCentralWidget(splitter);

    startPeriodic(watchTimer, settings.watch_period);
    startPeriodic(autoSaveTimer, settings.auto_save_period);
    startPeriodic(syncTimer, settings.auto_sync_period);

    connect(showElapsedAction, &QAction::triggered, this, &MainWindow::onElapsedTimeChanged);
    connect(showPlannedAction, &QAction::triggered, this, &MainWindow::onPlannedTimeChanged);
    connect(mathAction, &QAction::triggered, this, &MainWindow::onMathChanged);
    connect(sortAction, &QAction::triggered, this, &MainWindow::onSort);
    resize(1000, 600);
    connect(&autoSaveTimer, &QTimer::timeout, this, &MainWindow::onSaveTmp);
    connect(saveAction, &QAction::triggered, this, &MainWindow::onSaveXml);
    connect(reloadAction, &QAction::triggered, this, &MainWindow::onReload);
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
    connect(undoAction, &QAction::triggered, itemView->textEdit, &QTextEdit::undo);
    connect(redoAction, &QAction::triggered, itemView->textEdit, &QTextEdit::redo);
    connect(&syncTimer, &QTimer::timeout, this, &MainWindow::onSync);
    connect(&watchTimer, &QTimer::timeout, this, &MainWindow::onTimerWatch);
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
    connect(searchEdit, &QLineEdit::textEdited, this, &MainWindow::onSearchEdited);
    connect(clearSearchAction, &QAction::triggered, this, &MainWindow::onClearSearch);

    fileMenu->addAction(saveAction);
    connect(fileMenu->addAction("Открыть"), &QAction::triggered, this, &MainWindow::onOpen);
    fileMenu->addAction(syncAction);
    fileMenu->addSeparator();
    connect(fileMenu->addAction("&About Kestrelbook"), &QAction::triggered, this,
            &MainWindow::onAbout);

    treeMenu->addActions({moveUpAction, moveDownAction, moveLeftAction, moveRightAction});

    editMenu->addActions({undoAction, redoAction});
    editMenu->addSeparator();
    auto addEditEntry = [editMenu, this](const QString& text, const QKeySequence& keys,
                                         void (ItemView::*slot)()) {
        QAction* entry = editMenu->addAction(text);
        entry->setShortcut(keys);
        connect(entry, &QAction::triggered, itemView, slot);
    };
    addEditEntry("&Переместить строку ввверх", QKeySequence(Qt::ALT | Qt::Key_Up),
                 &ItemView::onAltUp);
    addEditEntry("&Переместить строку вниз", QKeySequence(Qt::ALT | Qt::Key_Down),
                 &ItemView::onAltDown);
    editMenu->addSeparator();
    addEditEntry("&Дата и время", QKeySequence(Qt::ALT | Qt::Key_0), &ItemView::onTimerNow);
    addEditEntry("&Начало периода", QKeySequence(Qt::ALT | Qt::Key_1), &ItemView::onTimerStart);
    addEditEntry("&Конец периода", QKeySequence(Qt::ALT | Qt::Key_2), &ItemView::onTimerStop);

    // A timer tick that finds another operation in progress is retried shortly.
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(100);
    connect(&retryTimer, &QTimer::timeout, this, &MainWindow::runDeferredTicks);

    onReload();
    setWindowTitle(titleBase());
}

MainWindow::~MainWindow()
{
    if (!exitSaveDone)
        onSaveXml();
    delete itemView;
    itemView = nullptr;
    // The view must not outlive the tree it shows.
    treeView.setModel(nullptr);
    delete model;
    delete root;
}

QTimer* MainWindow::timer(int which)
{
    QTimer* timers[] = {&watchTimer, &autoSaveTimer, &syncTimer};
    return timers[which];
}

void MainWindow::tellNoTreeDocument(const QString& why)
{
    // Wrapped, so that the whole line shows in the window's default width.
    auto* line = new QLabel("No tree document is open: " + why);
    line->setWordWrap(true);
    statusBar()->addWidget(line, 1);
}

QString MainWindow::titleBase() const
{
    return tr("Kestrelbook - ") + settings.database;
}

QModelIndex MainWindow::currentSourceIndex() const
{
    if (!proxyModel)
        return {};
    return proxyModel->mapToSource(treeView.currentIndex());
}

bool MainWindow::onOpen()
{
    const TimerSuspension suspension(this);
    // Leaving a document saves it as the exit does; the backup file alone would be
    // overwritten by the next document's tree.
    if (!saveXml(true)) {
        prompt::warning("Open", "The tree of " + settings.database +
                                    " could not be saved, so it stays open.\nSave it "
                                    "first, then open the other tree document.");
        return false;
    }
    settings.write();
    const QString path =
        prompt::openFileName(this, tr("Open tree document"), ".", tr("json Files (*.json)"));
    if (path.isEmpty())
        return false;
    settings.document_path = path;
    QFile lastDocument("kbk.ini");
    if (lastDocument.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream out(&lastDocument);
        out << path;
    }
    settings.read();
    onReload();
    setWindowTitle(titleBase());
    return true;
}

void MainWindow::onAbout()
{
    QMessageBox::about(this, tr("About Kestrelbook"),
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
    itemView->onSaveEditor(treeView.currentTask());
    if (!text.isEmpty())
        model->searchEngine().search(root, text);
    else
        model->searchEngine().clearSearch(root);
    itemView->onLoadEditor(nullptr);
    qDebug() << "inv:proxyModel->invalidate()";
    proxyModel->invalidate();
}

void MainWindow::onClearSearch()
{
    searchEdit->setText(QString());
    onSearchEdited();
}

void MainWindow::onSort()
{
    const busy::Scope busy;
    sortByTitle(model, currentSourceIndex().parent());
    saveAction->setEnabled(true);
}
