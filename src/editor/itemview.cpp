// The editor panel's form: its controls, the current item, the links line and opened links.

#include "itemview.h"

#include "backgroundopen.h"
#include "notetextedit.h"
#include "prompt.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "textcodec.h"
#include "typinghistory.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// Builds the controls, lays them out in three rows above the text, and connects them last. No note
// is loaded here: the form starts disabled, and refreshControls later sets the controls from a
// note.
ItemView::ItemView(TaskModel* taskModel, QTreeView* view, QWidget* parent)
    : QWidget(parent), treeView(view), model(taskModel)
{
    taskCheck = new QCheckBox(this);
    taskLabel = new QLabel(tr("task"), this);
    taskLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    titleLockCheck = new QCheckBox(this);
    titleLockLabel = new QLabel(tr("lock title"), this);
    passCheck = new QCheckBox(this);
    passLabel = new QLabel(tr("pass"), this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordStateLabel = new QLabel(this);
    // Single shot, so one pause in typing leads to one attempt at opening. Enter in the field runs
    // the same slot without waiting for the timer.
    passwordPause = new QTimer(this);
    passwordPause->setSingleShot(true);
    opening = new BackgroundOpen(this);
    linkedWithLabel = new QLabel(tr("linked with:"), this);
    linksLabel = new QLabel(this);
    linksLabel->setTextFormat(Qt::RichText);
    linksLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                        Qt::LinksAccessibleByKeyboard);
    timeButton = new QPushButton(tr("time"), this);
    startButton = new QPushButton(tr("start"), this);
    stopButton = new QPushButton(tr("stop"), this);
    putImageButton = new QPushButton(tr("put img"), this);
    readOnlyCheck = new QCheckBox(this);
    readOnlyLabel = new QLabel(tr("ReadOnly"), this);
    monoCheck = new QCheckBox(this);
    monoLabel = new QLabel(tr("Mono"), this);
    plainTextRadio = new QRadioButton(tr("PlainText"), this);
    plainTextRadio->setChecked(true);
    markDownRadio = new QRadioButton(tr("MarkDown"), this);
    htmlRadio = new QRadioButton(tr("HTML"), this);
    auto* noteText = new NoteTextEdit(this);
    // A picture handed over by the text edit takes the same path as the button's: written to the
    // image folder first, then referred to in the text.
    noteText->insertPicture = [this](const QPixmap& picture) { insertPicture(picture); };
    textEdit = noteText;
    textEdit->setReadOnly(false);
    // Links are opened here rather than by the browser: it would show a relative or "file:"
    // target in place of the note, and hand any other scheme to the desktop unasked.
    textEdit->setOpenExternalLinks(false);
    textEdit->setOpenLinks(false);
    textEdit->document()->setUndoRedoEnabled(true);
    typing = new TypingHistory(this);
    textEdit->installEventFilter(this);

    auto* flagsRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{taskCheck, taskLabel, titleLockCheck,
                                                      titleLockLabel, passCheck, passLabel})
        flagsRow->addWidget(w, 0, Qt::AlignLeft);
    flagsRow->addWidget(passwordEdit, 0);
    flagsRow->addWidget(passwordStateLabel, 0);
    flagsRow->addStretch(1);
    flagsRow->addWidget(linkedWithLabel, 0, Qt::AlignLeft);
    flagsRow->addWidget(linksLabel, 0, Qt::AlignLeft);

    auto* buttonsRow = new QHBoxLayout;
    for (QWidget* w : {timeButton, startButton, stopButton, putImageButton})
        buttonsRow->addWidget(w);
    buttonsRow->setAlignment(Qt::AlignLeft);

    auto* viewRow = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{readOnlyCheck, readOnlyLabel, monoCheck, monoLabel,
                                         plainTextRadio, markDownRadio, htmlRadio})
        viewRow->addWidget(w);
    viewRow->setAlignment(Qt::AlignLeft);

    auto* column = new QVBoxLayout(this);
    column->addLayout(flagsRow);
    column->addLayout(buttonsRow);
    column->addLayout(viewRow);
    column->addWidget(textEdit);

    // clicked and textEdited report only what the user does. The setChecked calls in
    // refreshControls send neither, so showing a note's flags does not run the slots that change
    // them.
    connect(taskCheck, &QCheckBox::clicked, this, &ItemView::onIsTaskChanged);
    connect(titleLockCheck, &QCheckBox::clicked, this, &ItemView::onNameLockChanged);
    connect(passCheck, &QCheckBox::clicked, this, &ItemView::onIsCryptoChanged);
    connect(passwordEdit, &QLineEdit::textEdited, this, &ItemView::onPassEdited);
    connect(passwordEdit, &QLineEdit::returnPressed, this, &ItemView::openWithPassword);
    connect(passwordPause, &QTimer::timeout, this, &ItemView::openWithPassword);
    connect(timeButton, &QPushButton::clicked, this, &ItemView::onTimerNow);
    connect(startButton, &QPushButton::clicked, this, &ItemView::onTimerStart);
    connect(stopButton, &QPushButton::clicked, this, &ItemView::onTimerStop);
    connect(putImageButton, &QPushButton::clicked, this, &ItemView::onInsertImage);
    connect(readOnlyCheck, &QCheckBox::clicked, this, &ItemView::onIsReadOnlyChanged);
    connect(monoCheck, &QCheckBox::clicked, this, &ItemView::onIsMonospaceChanged);
    connect(plainTextRadio, &QRadioButton::clicked, this, &ItemView::onRadioClick);
    connect(markDownRadio, &QRadioButton::clicked, this, &ItemView::onRadioClick);
    connect(htmlRadio, &QRadioButton::clicked, this, &ItemView::onRadioClick);
    // What the last change of the text was, for the title and the total of "[=": the document
    // tells it before textChanged runs onTextEdited.
    connect(textEdit->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                QTextDocument* document = textEdit->document();
                // True only for a single "=" typed with nothing selected. Typing it over a
                // selection gives removed above 0, and pasting "[=" gives added 2; both leave it
                // false.
                equalsTyped = removed == 0 && added == 1 && document->characterAt(position) == '=';
                // A block's length counts its separator. With "Title" as first line the length is
                // 6, so a change at 5, the end of the title, still touches it, while one at 6 is
                // in the second line.
                titleTouched = position < document->firstBlock().length();
                // Changes made while showingNote is set are not taken for typing.
                if (!showingNote && (removed != 0 || added != 0))
                    noteTyped();
            });
    connect(textEdit, &QTextBrowser::textChanged, this, &ItemView::onTextEdited);
    connect(textEdit, &QTextBrowser::cursorPositionChanged, this,
            &ItemView::onTextCursorPositionChanged);
    connect(textEdit, &QTextBrowser::undoAvailable, this, &ItemView::onUndoAvailable);
    connect(textEdit, &QTextBrowser::anchorClicked, this, &ItemView::onAnchorClicked);
    connect(typing, &TypingHistory::paused, this, [this] {
        // Storing a protected note seals it anew, at the cost of a key derivation: its run
        // goes on until the note is left.
        const Task* item = currentTask();
        if (!item || !item->data->hasFlag(TaskData::PassFlag))
            endTypingRun(currentTask());
    });

    // Until the tree makes a note current there is nothing to type into.
    setEditingEnabled(false);
}

// Keeps undo and redo keys from the text edit, whose own handling would otherwise take them.
// Returning true stops the event before the edit sees it. Ctrl+Y is tested by itself because it is
// not a standard redo key on every platform.
bool ItemView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textEdit &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // Both event types let through above are delivered as QKeyEvent, which makes this cast
        // valid.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y)) {
            // Left unaccepted, the override lets the window's shortcut have the key.
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The save comes first, while the text edit and the members it needs still exist; the child
// widgets are deleted only later, in the base class destructor.
ItemView::~ItemView()
{
    onSaveEditor(currentTask());
    // Loading and storing must not run again while the children go.
    disconnect(textEdit, nullptr, this, nullptr);
}

ItemView::Hooks ItemView::realHooks()
{
    Hooks hooks;
    hooks.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    hooks.clock = [] { return QDateTime::currentDateTime(); };
    // Calls the two-argument overload, which takes no cost bounds from the caller.
    hooks.openText = [](const QString& stored, const QString& password) {
        return openText(stored, password);
    };
    return hooks;
}

void ItemView::onAnchorClicked(const QUrl& url)
{
    // A note may come from a synchronised copy: only web and mail links open unasked, since
    // other schemes can start programs on some desktops.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        textEdit->scrollToAnchor(url.fragment()); // a link within the note
        return;
    }
    // Taken from the link as written, not from target. A relative link has an empty scheme, so it
    // fails the test below and asks before a local file is opened.
    const QString scheme = url.scheme().toLower();
    QUrl target = url;
    // Relative links are resolved against the image folder, as the image references are: with
    // img_dir "/data/img", "trip/img0.png" becomes "/data/img/trip/img0.png".
    if (url.isRelative())
        target = QUrl::fromLocalFile(QDir(settings.img_dir).absoluteFilePath(url.path()));
    if (scheme != "http" && scheme != "https" && scheme != "mailto") {
        // The question shows the resolved target, so the user sees the full file address rather
        // than the short link in the note.
        const QString shown = target.toDisplayString();
        if (!prompt::askYesNo(
                prompt::Icon::Warning, tr("Open link"),
                tr("The note links to\n%1\nwhich is not a web address. Open it?").arg(shown),
                false))
            return;
    }
    given.openUrl(target);
}

// The tree's index belongs to the view's side; sourceIndexOf turns it into one the model can use.
// Handing the tree's own index to the model would mix the two.
QModelIndex ItemView::currentIndex() const
{
    if (!treeView)
        return {};
    return sourceIndexOf(treeView->currentIndex());
}

// Null when there is no model, no tree or no current row, so callers must test the result before
// using it.
Task* ItemView::currentTask() const
{
    if (!model || !treeView || !treeView->currentIndex().isValid())
        return nullptr;
    return model->taskFromIndex(currentIndex());
}

void ItemView::emitCurrentChanged()
{
    const QModelIndex index = currentIndex();
    // The same index serves as both corners, for a change of one cell; the empty role list means,
    // by Qt's convention, that any role may have changed.
    emit dataChanged(index, index, {});
}

// Enabling also turns on the time buttons, even over a read-only text, so enableTimeButtons has to
// run afterwards. passwordEdit is left out because refreshControls enables it by the note's own
// flag.
void ItemView::setEditingEnabled(bool enabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{textEdit, passCheck, readOnlyCheck, monoCheck, taskCheck,
                                         titleLockCheck, plainTextRadio, markDownRadio, htmlRadio,
                                         timeButton, startButton, stopButton, putImageButton})
        w->setEnabled(enabled);
}

// Needs a note that is not null. setReadOnly must come before enableTimeButtons, which reads the
// state back from the text edit and would otherwise go by the previous note.
void ItemView::refreshControls(const TaskData* note)
{
    const bool readOnly = note->hasFlag(TaskData::ReadOnlyFlag);
    readOnlyCheck->setChecked(readOnly);
    textEdit->setReadOnly(readOnly);
    enableTimeButtons();
    // One of the three is always checked, so the note's own view is checked, closed notes
    // included, rather than the previous note's left standing.
    QRadioButton* view = note->view == "md"     ? markDownRadio
                         : note->view == "html" ? htmlRadio
                                                : plainTextRadio;
    // The radio buttons share a parent and exclude each other, so checking one unchecks the rest.
    // A view other than "md" or "html" shows as plain text.
    view->setChecked(true);
    const bool protectedNote = note->hasFlag(TaskData::PassFlag);
    passCheck->setChecked(protectedNote);
    passwordEdit->setEnabled(protectedNote);
    taskCheck->setChecked(note->hasFlag(TaskData::TaskFlag));
    titleLockCheck->setChecked(note->hasFlag(TaskData::TitleLockedFlag));
    monoCheck->setChecked(note->hasFlag(TaskData::MonospaceFlag));
    showLinks(note);
}

// A read-only note takes no time marks: its buttons say so rather than ignore a click.
void ItemView::enableTimeButtons()
{
    // Reads the widget rather than a note, so it also holds while editing is disabled.
    const bool enabled = textEdit->isEnabled() && !textEdit->isReadOnly();
    for (QPushButton* button : {timeButton, startButton, stopButton})
        button->setEnabled(enabled);
}

void ItemView::showLinks(const TaskData* note)
{
    QString links;
    // A note held by a single item has nothing to list; links then stays empty, and setting it
    // below clears what the previous note left.
    if (note->items.size() > 1) {
        for (const Task* item : note->items) {
            const QString id = item->id();
            links += "< a href =  \"" + id + "\">" + id + "</a>; ";
        }
    }
    linksLabel->setText(links);
}

void ItemView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& /*bottomRight*/,
                             const QList<int>& /*roles*/)
{
    // Only the first corner is looked at: a change that starts in a later column leaves the
    // controls alone, and the rest of the range is not visited.
    if (topLeft.column() != 0 || !model)
        return;
    // The item and its data are both tested here because refreshControls uses the note without
    // checking it.
    if (Task* item = model->taskFromIndex(topLeft); item && item->data)
        refreshControls(item->data);
}
