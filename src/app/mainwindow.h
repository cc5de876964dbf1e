#pragma once

#include "mytreeview.h"

#include <QMainWindow>
#include <QMutex>
#include <QPersistentModelIndex>
#include <QTimer>

class ItemView;
class ProxyModel;
class QAction;
class QLineEdit;
class QToolBar;
class Task;
class TaskModel;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams for tests: the parts that the start-up sequence builds.
    TaskModel* taskModel() const { return model; }
    ProxyModel* proxy() const { return proxyModel; }
    MyTreeView* tree() { return &treeView; }
    Task* rootTask() const { return root; }
    ItemView* editor() const { return itemView; }
    QLineEdit* searchField() const { return searchEdit; }
    QTimer* timer(int which);

public slots:
    bool onOpen();
    void onAbout();
    void onInsertNewTask();
    void onInsertNewSubTask();
    void onInsertNewNote();
    void onInsertNewSubNote();
    void onMoveTaskUp();
    void onMoveTaskDown();
    void onMoveTaskLeft();
    void onMoveTaskRight();
    void onCopyLinkTask();
    void onPasteLinkTask();
    void onMoveLinkTask();
    void onRemoveTask();
    void onSync();
    void onSearchEdited();
    void onClearSearch();
    void onTimerWatch();
    void onSaveXml();
    void onSaveTmp();
    void watch();
    void onReload();
    void onSaveChanged(bool available);
    void onElapsedTimeChanged();
    void onPlannedTimeChanged();
    void onMathChanged();
    void onSort();
    void lockTimers();
    void unlockTimers();

protected:
    // The exit's save; a failed one asks before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    // The tree view's current index mapped to the model; invalid when there is none.
    QModelIndex currentSourceIndex() const;
    // "Kestrelbook - " and the database path: the title while a database is open.
    QString titleBase() const;
    void insertAfter(bool isTask);
    void insertBelow(bool isTask);
    void resetLinkActions();
    // The status bar line of a window that opened no tree document: why, and what to do.
    void tellNoTreeDocument(const QString& why);
    // The full save; the watch's No answer has already settled an outside change. True when
    // the database file holds the tree afterwards (or no tree is loaded to be saved).
    bool saveXml(bool askOnOutsideChange);
    // Writes the tree's bytes to the backup file and says what happened: a failure always when
    // asked to, else once until a backup gets through again.
    bool writeBackup(const QByteArray& bytes, bool always);
    // Empties the tree, reads the database file again and makes the item with this id current.
    void reloadTree(const QString& itemId);

    MyTreeView treeView;
    QMutex timersMutex;
    QTimer watchTimer;
    QTimer autoSaveTimer;
    QTimer syncTimer;
    Task* root = nullptr;
    TaskModel* model = nullptr;
    ProxyModel* proxyModel = nullptr;
    ItemView* itemView = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* showElapsedAction = nullptr;
    QAction* showPlannedAction = nullptr;
    QAction* mathAction = nullptr;
    QAction* sortAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* insertNoteAction = nullptr;
    QAction* insertSubNoteAction = nullptr;
    QAction* insertTaskAction = nullptr;
    QAction* insertSubTaskAction = nullptr;
    QAction* moveLeftAction = nullptr;
    QAction* moveRightAction = nullptr;
    QAction* moveUpAction = nullptr;
    QAction* moveDownAction = nullptr;
    QAction* syncAction = nullptr;
    QAction* copyLinkAction = nullptr;
    QAction* pasteLinkAction = nullptr;
    QAction* moveLinkAction = nullptr;
    QAction* removeAction = nullptr;
    QAction* reloadAction = nullptr;
    QAction* clearSearchAction = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPersistentModelIndex linkSource;

    // Timer ticks that came while something else was in progress, run once it is over.
    enum DeferredTick { WatchTick = 1, AutoSaveTick = 2, SyncTick = 4 };
    bool deferredWhileBusy(DeferredTick tick);
    void runDeferredTicks();
    QTimer retryTimer;
    int deferredTicks = 0;
    bool backupFailureShown = false;
    // Set once the exit's save has been done or given up, so that the destructor does not
    // save again.
    bool exitSaveDone = false;
};

// Suspends the window's timer slots for the length of a scope.
class TimerSuspension
{
public:
    explicit TimerSuspension(MainWindow* window) : window(window) { window->lockTimers(); }
    ~TimerSuspension() { window->unlockTimers(); }
    TimerSuspension(const TimerSuspension&) = delete;
    TimerSuspension& operator=(const TimerSuspension&) = delete;

private:
    MainWindow* window;
};
