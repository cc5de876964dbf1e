#pragma once

#include "document.h"
#include "mytreeview.h"

#include <QMainWindow>
#include <QPersistentModelIndex>

class FindBar;
class ItemView;
class NoteMatches;
class ProxyModel;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class Task;
class TaskModel;
class UndoHistory;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams for tests: the parts that the start-up sequence builds.
    Document* document() const { return doc; }
    TaskModel* taskModel() const { return model; }
    ProxyModel* proxy() const { return proxyModel; }
    MyTreeView* tree() { return &treeView; }
    Task* rootTask() const;
    ItemView* editor() const { return itemView; }
    QLineEdit* searchField() const { return searchEdit; }
    QTimer* timer(int which);
    // The context menus of the tree at a row of the view (none: below the rows) and of the
    // text at a point of it; the caller owns them.
    QMenu* treeMenuAt(const QModelIndex& index);
    QMenu* editorMenuAt(const QPoint& pos);
    // What the start-up came to: another copy running on the workspace ends this one.
    Document::Start startOutcome() const { return started; }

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
    // onTimerWatch, onSaveTmp, watch, lockTimers and unlockTimers hand over to the document,
    // whose own timers call it directly: nothing in the program calls them, only the tests.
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
    // A note after the current item, or at the top of the tree when there is none.
    void onNewNote();
    // Puts the focus into the current note's text with its title selected.
    void onRename();
    void onFind();
    // Escape in the search field: clears the search, or, with nothing to clear, goes back to
    // the tree.
    void onEscapeSearch();
    // Edit > Note history…: the current note's saved versions, one of which can take its place.
    void onNoteHistory();
    // F3 and Shift+F3: the next or previous match in the open note's find bar, or else of the
    // search (windowsearch.cpp, as the rest of the search's steps).
    void onFindNext();
    void onFindPrevious();

protected:
    // Tab and Shift+Tab go round the tree, the search field and the text.
    bool focusNextPrevChild(bool next) override;
    // The exit's save; a failed one asks before the window goes. The window's state is kept
    // as the user left it, before the save.
    void closeEvent(QCloseEvent* event) override;

private:
    // The tree view's current index mapped to the model; invalid when there is none.
    QModelIndex currentSourceIndex() const;
    void insertAfter(bool isTask);
    void insertBelow(bool isTask);
    // Makes a new item current, its branch open, and its text ready to take its title.
    void showInserted(const QModelIndex& added);
    void treeChanged();
    void resetLinkActions();
    // The commands that work on a tree, off while none is loaded.
    void enableTreeCommands(bool enabled);
    // Tells in the status bar what a finished synchronisation came to.
    void showSyncResult(bool succeeded, const QString& why);
    // The size and place of the window, the splitter, the columns and the open branches, kept
    // for the workspace between runs (windowstate.cpp).
    void restoreWindowState();
    void storeWindowState() const;
    // The status bar line of a window that opened no tree document: why, and what to do.
    void tellNoTreeDocument(const QString& why);
    // What the window shows of a tree that was read anew.
    void showReloadedTree(const QString& itemId);
    // Makes the item where an undo or redo changed the tree current, its branch open.
    void showReplayed(const Task* place);
    // The one undo of the tree's commands and the typing (windowundo.cpp).
    void wireUndo();
    void showUndoState();
    // The keys of the tree's commands, and every key in its action's tool tip (windowkeys.cpp).
    void wireKeys(QMenu* treeMenu);
    // Cut and copy remember the current note; paste moves a cut one below the current item,
    // or puts a clone of a copied one there.
    void onCutNote();
    void onCopyNote();
    void onPasteNote();
    // A note dragged to another place or cloned there is current, its branch open.
    void showDropped(const Task* item);
    void wireContextMenus();

    UndoHistory* undoHistory = nullptr;
    QAction* cutNoteAction = nullptr;
    QAction* copyNoteAction = nullptr;
    QAction* pasteNoteAction = nullptr;
    QAction* insertImageAction = nullptr;
    // The note remembered was cut rather than copied.
    bool cutting = false;

    // The search within a branch, its marks in the note and the steps through them, and the
    // find bar of the note.
    QAction* makeSearchBranchAction();
    void setUpSearch(QMenu* editMenu);
    void onSearchBranchToggled(bool on);
    // The item of the branch searched, or null for the whole tree.
    const Task* searchBranch();
    Task* noteItem(const QString& itemId) const;
    void markSearchTerms();
    QString searchResultText(int matches, const Task* branch) const;
    void stepThroughFound(bool forward);
    // Selects the first match of the note just opened, or its last when the step went back.
    void showFoundMatches();
    // Opens the note's find bar when the focus is in the note's text or in the bar.
    bool findInNoteWithFocus();
    QAction* searchBranchAction = nullptr;
    QPersistentModelIndex searchBranchIndex;
    NoteMatches* noteMatches = nullptr;
    FindBar* findBar = nullptr;
    bool landOnLast = false;

    MyTreeView treeView;
    Document* doc = nullptr;
    Document::Start started = Document::Start::NoTreeDocument;
    TaskModel* model = nullptr;
    ProxyModel* proxyModel = nullptr;
    ItemView* itemView = nullptr;
    QToolBar* toolBar = nullptr;
    QAction* showElapsedAction = nullptr;
    QAction* showPlannedAction = nullptr;
    QAction* mathAction = nullptr;
    QAction* sortAction = nullptr;
    bool searching = false;
    QString beforeSearch;
    // The branches open when the search began: a search hides rows, and the view forgets
    // that a hidden row was open.
    QStringList expandedBeforeSearch;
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
    QAction* newAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* findAction = nullptr;
    QAction* escapeSearchAction = nullptr;
    QAction* quitAction = nullptr;
    QLineEdit* searchEdit = nullptr;
    QPersistentModelIndex linkSource;
    QSplitter* splitter = nullptr;
    // The folder the program started in: the window's state is kept for it.
    QString workspace;
};
