#pragma once

#include <QDateTime>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QWidget>

#include <functional>

class BackgroundOpen;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPixmap;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class QTimer;
class QTreeView;
class QUrl;
class SpellHighlighter;
class Spelling;
class Task;
class TaskData;
class TaskModel;
class TypingHistory;
struct OpenedText;

// The form in which the editor's Markdown is stored as the note's text.
QString storedMarkdown(QString markdown);

// The panel right of the tree that edits the note of the tree's current item.
class ItemView : public QWidget
{
    Q_OBJECT
public:
    // The editor works on the view's current row mapped to the model; the view's own class
    // lives in a layer above, so the editor sees it as a plain tree view.
    ItemView(TaskModel* model, QTreeView* treeView, QWidget* parent = nullptr);
    ~ItemView() override;

    QTreeView* treeView = nullptr;
    TaskModel* model = nullptr;
    bool modifiedMark = false;
    QTextCharFormat defaultCharFormat;

    QCheckBox* taskCheck = nullptr;
    QLabel* taskLabel = nullptr;
    QCheckBox* titleLockCheck = nullptr;
    QLabel* titleLockLabel = nullptr;
    QCheckBox* passCheck = nullptr;
    QLabel* passLabel = nullptr;
    QLineEdit* passwordEdit = nullptr;
    // Beside the password field: says when the password typed there does not open the note.
    QLabel* passwordStateLabel = nullptr;
    QLabel* linkedWithLabel = nullptr;
    QLabel* linksLabel = nullptr;
    QPushButton* timeButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* putImageButton = nullptr;
    QCheckBox* readOnlyCheck = nullptr;
    QLabel* readOnlyLabel = nullptr;
    QCheckBox* monoCheck = nullptr;
    QLabel* monoLabel = nullptr;
    QRadioButton* plainTextRadio = nullptr;
    QRadioButton* markDownRadio = nullptr;
    QRadioButton* htmlRadio = nullptr;
    QTextBrowser* textEdit = nullptr;

    // What the editor takes from outside itself: the desktop, the clock and the key
    // derivation. Tests give their own, to see what would be opened, to stamp a fixed time, or
    // to see how often, where and at what cost keys are derived.
    struct Hooks {
        // Hands a link to the desktop.
        std::function<bool(const QUrl&)> openUrl;
        // Gives the moment stamped into time marks.
        std::function<QDateTime()> clock;
        // Opens a protected text with the password typed into the field; runs on a worker
        // thread.
        std::function<OpenedText(const QString& stored, const QString& password)> openText;
        // How long the typing in the password field must pause before the note is opened.
        int passwordPauseMs = 300;
    };
    // The desktop's link handler, the system clock and the text codec.
    static Hooks realHooks();
    const Hooks& hooks() const { return given; }
    void setHooks(Hooks hooks) { given = std::move(hooks); }

    // The targets of the image references the cursor was last inside, the older and the newer:
    // a file follows its target while the user edits it.
    QString previousImageTarget;
    QString currentImageTarget;

    // The tree's current item and its model index, or null and an invalid index.
    Task* currentTask() const;
    // The note that the time marks go into: none without one, or while its text is read-only.
    Task* markedTask() const;
    QModelIndex currentIndex() const;

    // Puts the focus into the current note's text with its title line selected, so that what
    // the user types next names the note. Where typing cannot rename it (a locked title, a
    // protected or read-only note) the text only takes the focus.
    void focusTitle();

    // Marks the misspelt words of the text and offers their corrections in its context menu.
    void setSpelling(Spelling* spelling);
    SpellHighlighter* spellHighlighter() const { return highlighter; }
    // Puts the corrections of the marked word at the point (in the text's viewport) at the top
    // of the menu: its suggestions, "Add to dictionary" and "Ignore".
    void addSpellingEntries(QMenu* menu, const QPoint& point);
    // The runs of typing in the notes, for the one undo of the window.
    TypingHistory* typing = nullptr;
    // Ends the run of typing that is open: what the editor holds goes into the note shown,
    // when that is the run's note.
    void endTypingRun(Task* shown);
    // Undoes the last run of typing, or does the next one again; the note it changed, shown
    // again in the editor when the editor holds it, or null when nothing changed.
    TaskData* replayTyping(bool forward);

signals:
    void dataChanged(const QModelIndex& current, const QModelIndex& previous,
                     const QList<int>& roles = QList<int>());
    void saveChanged(bool available);

public slots:
    // Refreshes the controls when column 0 of the note shown changed. Part of the editor's
    // named interface; nothing connects to it, since the editor refreshes them itself.
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles = QList<int>());
    void onLoadEditor(Task* currTask);
    void onSaveEditor(Task* currTask);
    void onSwitchTask(Task* current, Task* previous);
    void onRadioClick();
    void onIsTaskChanged();
    void onIsReadOnlyChanged();
    void onIsMonospaceChanged();
    void onTimerNow();
    void onTimerStart();
    void onTimerStop();
    void onInsertImage();
    // Stores the picture beside the note and puts the text and the picture's reference at the
    // cursor.
    void insertPicture(const QPixmap& pixmap, const QString& clipText = QString());
    void onTextEdited();
    void onTextCursorPositionChanged();
    void onIsCryptoChanged();
    void onPassEdited();
    void onNameLockChanged();
    void onAltDown();
    void onAltUp();
    void onUndoAvailable(bool available);

protected:
    // The keys of undo and redo belong to the window's one undo, not the text's own history.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onAnchorClicked(const QUrl& url);
    void refreshControls(const TaskData* note);
    // Setting the text can rename the note and so its item ids: shown after that.
    void showLinks(const TaskData* note);
    void setEditingEnabled(bool enabled);
    // The stored string of a protected note's text, or empty when it cannot be sealed.
    QString sealedText(const TaskData* note, const QString& plain);
    void storeText(Task* item, const QString& text);
    // The note's stored text, opened when the note is protected, so that sums and time marks
    // read the same text whether or not the note is sealed.
    OpenedText openNote(const TaskData* note);
    QString openStoredText(const TaskData* note);
    // Says once per stored string that it is damaged, when the work at hand is over.
    void reportDamage(const QString& stored);
    // Each returns false when a box has been shown and the edit must go no further.
    bool moveImageFolder(Task* item, const QString& title);
    bool followImageTarget(const QString& line, int column);
    void emitCurrentChanged();
    // The first line of the text in its stored form (Markdown or HTML source in those views).
    QString sourceFirstLine() const;
    QString sourceText(const QString& view) const;
    // Opens the current protected note with the field's password, off the GUI thread.
    void openWithPassword();
    void takeOpened(const QString& noteId, const QString& stored, const QString& password,
                    const OpenedText& opened);
    void enableTimeButtons();
    void replaceWord(QTextCursor word, const QString& misspelt, const QString& correction);
    // A keystroke or a command changed the text of the note shown.
    void noteTyped();

    bool defaultCharFormatTaken = false;
    // Setting a note's text into the editor is no edit: it renames nothing and marks nothing.
    bool showingNote = false;
    // The last change of the text reached into the first line, the note's title.
    bool titleTouched = false;
    // Whether a note is loaded; the note whose password the field holds.
    bool noteShown = false;
    QString passwordNoteId;
    QTimer* passwordPause = nullptr;
    BackgroundOpen* opening = nullptr;
    // The last change of the text was one "=" typed or pasted in.
    bool equalsTyped = false;

    // The protected note shown, once opened or sealed: its stored string, the password and the
    // plain text. Storing the same text again keeps the stored string, which a new sealing
    // would change (a fresh salt) at the cost of a key derivation; reading the open note's text
    // needs no derivation either. Emptied when another note is loaded or the note stays closed.
    struct SealedNote {
        QString stored;
        QString password;
        QString plain;
    };
    SealedNote lastSealed;
    QSet<QString> damageReported;
    QPointer<Spelling> spelling;
    SpellHighlighter* highlighter = nullptr;
    Hooks given = realHooks();
};
