/*
 * Builds the Help menu and the two windows it opens: a table of the keys in force and a read-only
 * view of the welcome notes. The key table is gathered from the window's live actions each time it
 * is asked for. The welcome command first looks in the open tree for a welcome note and moves
 * there; failing that, it parses the built-in XML into a hash of notes by id, fills a tree widget
 * from the same XML and shows the selected item's note from the hash. Both windows are found again
 * by object name, so asking again replaces the old one.
 */
#include "helpmenu.h"

#include "mainwindow.h"
#include "task.h"
#include "taskmodel.h"
#include "translations.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tinyxml2.h>

#include <memory>

namespace
{

// Gives the free functions here a tr() whose translation context is "Help".
struct Help {
    Q_DECLARE_TR_FUNCTIONS(Help)
};

// The welcome workspaces are built in under ":/welcome", one folder a language.
const QString kWelcome = QStringLiteral(":/welcome");

// Falls back to "en" when the installed language is empty or has no welcome folder.
QString welcomeLanguage()
{
    const QString language = installedLanguage();
    return QDir(kWelcome).exists(language) && !language.isEmpty() ? language : QStringLiteral("en");
}

// True only when the text parsed and has a root element, so callers use RootElement() without a
// check of their own.
bool parseWelcome(tinyxml2::XMLDocument& doc, const QString& language)
{
    // Built into the program, so read with no more care than the parser's own.
    QFile file(kWelcome + "/" + language + "/notes.xml");
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return doc.Parse(bytes.constData(), size_t(bytes.size())) == tinyxml2::XML_SUCCESS &&
           doc.RootElement();
}

// A missing attribute reads as an empty string, the same as one that is present but empty.
QString attribute(const tinyxml2::XMLElement* element, const char* name)
{
    return QString::fromUtf8(element->Attribute(name) ? element->Attribute(name) : "");
}

// The id of each language's first note, the one that explains the others.
QStringList welcomeNoteIds()
{
    QStringList ids;
    for (const QString& language : QDir(kWelcome).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        tinyxml2::XMLDocument doc;
        // A language whose notes can't be read is passed over; the others still count.
        if (!parseWelcome(doc, language))
            continue;
        const tinyxml2::XMLElement* first = doc.RootElement()->FirstChildElement("task");
        if (first)
            ids << attribute(first, "id");
    }
    return ids;
}

// Depth first, an item before its children, so the first match from the top wins. An item without
// data can't match, but its children are still searched.
Task* findNote(Task* item, const QStringList& ids)
{
    if (item->data && ids.contains(item->data->id))
        return item;
    for (Task* child : item->children)
        if (Task* found = findNote(child, ids))
            return found;
    return nullptr;
}

// A task element's note as the tree shows it: the clone's target for a link.
struct Note {
    QString title;
    QString text;
    QString view;
    bool isProtected = false;
};

// Fills the hash from the whole depth of the tree, task elements only. Should an id occur twice,
// the later element replaces the earlier one.
void collectNotes(const tinyxml2::XMLElement* parent, QHash<QString, Note>& notes)
{
    for (auto* e = parent->FirstChildElement("task"); e; e = e->NextSiblingElement("task")) {
        // The flags are hexadecimal; 0x10 marks a protected text.
        const bool sealed = attribute(e, "flags").toInt(nullptr, 16) & 0x10;
        notes.insert(attribute(e, "id"),
                     {attribute(e, "name"), attribute(e, "text"), attribute(e, "view"), sealed});
        collectNotes(e, notes);
    }
}

// Needs the hash complete beforehand: a link may point to a task that stands further down in the
// document. An element that is neither a task nor a link, or whose id is unknown, is left out
// together with what is below it.
void addItems(const tinyxml2::XMLElement* parent, QTreeWidgetItem* under,
              const QHash<QString, Note>& notes)
{
    for (auto* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const QString name = QString::fromUtf8(e->Name());
        const QString id = attribute(e, name == "link" ? "with" : "id");
        if ((name != "task" && name != "link") || !notes.contains(id))
            continue;
        auto* item = new QTreeWidgetItem(under, {notes[id].title});
        item->setData(0, Qt::UserRole, id);
        // A link stays a leaf, so one that points to its own ancestor can't make this recurse
        // without end.
        if (name == "task")
            addItems(e, item, notes);
    }
}

// A view other than "md" or "html", a missing one included, is shown as plain text.
void showNote(QTextBrowser* browser, const Note& note)
{
    if (note.isProtected)
        browser->setPlainText(
            Help::tr("%1\n\nThis note's text is protected with a password. Open the welcome "
                     "notes in a workspace of your own to read it.")
                .arg(note.title));
    else if (note.view == "md")
        browser->setMarkdown(note.text);
    else if (note.view == "html")
        browser->setHtml(note.text);
    else
        browser->setPlainText(note.text);
}

// Returns the dialog not yet shown, or null when the notes can't be read. It deletes itself when
// closed.
QDialog* welcomeViewer(QWidget* parent)
{
    const QString language = welcomeLanguage();
    tinyxml2::XMLDocument doc;
    if (!parseWelcome(doc, language))
        return nullptr;
    // Shared with the selection handler below, which goes on reading the notes after this function
    // has returned.
    auto notes = std::make_shared<QHash<QString, Note>>();
    collectNotes(doc.RootElement(), *notes);

    auto* viewer = new QDialog(parent);
    viewer->setObjectName("welcomeNotes");
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(Help::tr("Welcome notes (read-only)"));
    auto* tree = new QTreeWidget;
    tree->setObjectName("welcomeTree");
    tree->setHeaderHidden(true);
    addItems(doc.RootElement(), tree->invisibleRootItem(), *notes);
    tree->expandAll();
    auto* text = new QTextBrowser;
    text->setObjectName("welcomeText");
    text->setOpenExternalLinks(true);
    // The pictures' references are relative to the image folder.
    text->setSearchPaths({kWelcome + "/" + language + "/img"});
    QObject::connect(
        tree, &QTreeWidget::currentItemChanged, text, [text, notes](QTreeWidgetItem* current) {
            // There is no current item when the tree is empty or its selection is cleared.
            if (current)
                showNote(text, notes->value(current->data(0, Qt::UserRole).toString()));
        });
    auto* splitter = new QSplitter;
    splitter->addWidget(tree);
    splitter->addWidget(text);
    splitter->setStretchFactor(1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::close);
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(splitter);
    layout->addWidget(buttons);
    // Comes after the connection and the search paths, so that selecting the first item already
    // shows its note, pictures included.
    tree->setCurrentItem(tree->topLevelItem(0));
    viewer->resize(800, 500);
    return viewer;
}

} // namespace

namespace help
{

void addMenu(MainWindow* window, QMenuBar* bar)
{
    QMenu* menu = bar->addMenu(Help::tr("&Help"));
    menu->setObjectName("helpMenu");
    QAction* keys = menu->addAction(Help::tr("&Keys"));
    keys->setObjectName("keysAction");
    // Sets every key the platform binds to help, not just the first.
    keys->setShortcuts(QKeySequence::HelpContents);
    QObject::connect(keys, &QAction::triggered, window, [window] { showKeys(window); });
    QAction* welcome = menu->addAction(Help::tr("Show the &welcome notes"));
    welcome->setObjectName("welcomeAction");
    QObject::connect(welcome, &QAction::triggered, window, [window] { showWelcomeNotes(window); });
    menu->addSeparator();
    QAction* about = menu->addAction(Help::tr("&About Kestrelbook"));
    about->setObjectName("aboutAction");
    QObject::connect(about, &QAction::triggered, window, &MainWindow::onAbout);
}

// Rows come in menu order first, then the window's remaining actions. Actions without a shortcut
// get no row.
QList<KeyRow> keyRows(const QWidget* window)
{
    QList<QAction*> actions;
    if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->menuBar()) {
        // Reads one level of each menu; an action in a submenu is picked up by the search below if
        // it is a descendant of the window.
        for (const QAction* entry : main->menuBar()->actions())
            if (entry->menu())
                actions += entry->menu()->actions();
    }
    for (QAction* action : window->findChildren<QAction*>())
        if (!actions.contains(action))
            actions << action;
    QList<KeyRow> rows;
    QSet<QString> listed;
    for (const QAction* action : actions) {
        QStringList keys;
        for (const QKeySequence& sequence : action->shortcuts())
            keys << sequence.toString(QKeySequence::NativeText);
        if (keys.isEmpty())
            continue;
        // "&&" stands for an ampersand of the text, a single one marks the access key.
        QString command = action->text();
        // The doubled ampersand is parked as a control character while the single ones go: "Find
        // && &Replace" becomes "Find \1 &Replace", then "Find \1 Replace", then "Find & Replace".
        command.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), "&");
        if (command.isEmpty())
            command = action->toolTip();
        const KeyRow row{command, keys.join(", ")};
        // Separate actions with the same text and keys make one row; the same text with other keys
        // keeps a row of its own.
        if (listed.contains(row.command + '\n' + row.keys))
            continue;
        listed.insert(row.command + '\n' + row.keys);
        rows << row;
    }
    return rows;
}

// The dialog belongs to the window and deletes itself on closing, so a caller must not keep the
// pointer beyond that.
QDialog* showKeys(QWidget* window)
{
    // Deleted at once rather than closed, since closing only schedules the deletion and the old
    // dialog could still be found by its name. Without one, deleting null does nothing.
    delete window->findChild<QDialog*>("keysWindow");
    const QList<KeyRow> rows = keyRows(window);
    auto* dialog = new QDialog(window);
    dialog->setObjectName("keysWindow");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Help::tr("Keys"));
    auto* table = new QTableWidget(int(rows.size()), 2);
    table->setObjectName("keysTable");
    table->setHorizontalHeaderLabels({Help::tr("Command"), Help::tr("Keys")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int row = 0; row < rows.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[row].command));
        table->setItem(row, 1, new QTableWidgetItem(rows[row].keys));
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog->resize(520, 480);
    dialog->show();
    return dialog;
}

// Null means either that the note was found in the open tree and focused there, or that the
// built-in notes could not be read.
QDialog* showWelcomeNotes(MainWindow* window)
{
    if (Task* root = window->rootTask(); root && window->taskModel()->isLoaded()) {
        // The ids of all languages are tried, as the tree may hold welcome notes in another
        // language than the one now installed.
        if (const Task* found = findNote(root, welcomeNoteIds())) {
            window->tree()->focus2(found->id());
            return nullptr;
        }
    }
    delete window->findChild<QDialog*>("welcomeNotes");
    QDialog* viewer = welcomeViewer(window);
    if (viewer)
        viewer->show();
    return viewer;
}

} // namespace help
