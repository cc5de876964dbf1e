/*
 * Runs the note editor inside a real window and checks what its widgets do to the task tree, the
 * note's title and the saved file. A test starts its own WindowWorkspace with an XML tree, selects
 * an item by a key such as "Plain#0", then types, clicks or emits a widget's signal. Moving to
 * another item makes the editor store the note it leaves, which is why several tests select
 * "Empty#0" before they read the task. Results are read from the task, the global settings, the
 * boxes caught by ScriptedPrompt or the file on disk. Functions ending in _data supply the rows
 * for the slot of the same name.
 */
#include "itemview.h"
#include "proxymodel.h"
#include "taskmodel.h"
#include "treebuilder.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

namespace
{

// Plain, Markdown and HTML notes; "Shared" stands under Plain and under Empty. Ids equal the
// titles.
const QByteArray database =
    "<task name=\"root\">\n"
    "    <task name=\"Plain\" id=\"Plain\" flags=\"5\" text=\"Plain&#10;body\">\n"
    "        <task name=\"Shared\" id=\"Shared\" flags=\"5\" text=\"Shared\"/>\n"
    "    </task>\n"
    "    <task name=\"Mark\" view=\"md\" id=\"Mark\" flags=\"25\" "
    "text=\"Mark  &#10;one  &#10;two\"/>\n"
    "    <task name=\"Web\" view=\"html\" id=\"Web\" flags=\"5\" "
    "text=\"&lt;p&gt;Web&lt;/p&gt;&lt;p&gt;more&lt;/p&gt;\"/>\n"
    "    <task name=\"Empty\" id=\"Empty\" flags=\"5\">\n"
    "        <link with=\"Shared\"/>\n"
    "    </task>\n"
    "</task>\n";

// Types at the end of the editor's text, as a user would; a line feed is the Return key.
void typeAtEnd(ItemView* editor, const QString& text)
{
    editor->textEdit->moveCursor(QTextCursor::End);
    // A text that begins with a line feed splits into an empty first entry, so "\nthree" sends
    // Return first and then the word; the empty entry sends no keys.
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor->textEdit, Qt::Key_Return);
        QTest::keyClicks(editor->textEdit, lines[i]);
    }
}

// A note whose id is not its title's id form, a clone of it in another place, and a Markdown
// note whose first line shows joined with the second. Written as the program writes, so that
// a file that is not rewritten stays byte for byte.
const QByteArray shownDatabase =
    "<task name=\"root\">\n"
    "    <task name=\"Shared idea\" id=\"Shared_idea\" flags=\"5\" text=\"Shared idea\nbody\"/>\n"
    "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\">\n"
    "        <link with=\"Shared_idea\"/>\n"
    "    </task>\n"
    "    <task name=\"Title line\" view=\"md\" id=\"Title_line\" flags=\"5\" "
    "text=\"Title line\nsecond line\"/>\n"
    "</task>\n";

} // namespace

// Qt Test calls the private slots by itself, and a slot with a matching _data function once per
// row. No init slot resets anything between them, so a test has to build its own workspace and not
// lean on what an earlier one left.
class TestItemView : public QObject
{
    Q_OBJECT
private slots:
    void storeInEachViewMode_data();
    void storeInEachViewMode();
    void markdownLoadKeepsCurrentDirectory();
    void switchStoresPreviousNoteOnce();
    void unchangedNoteStoresNothing();
    void undoReturnsToLoadedState();
    void viewModeRadios_data();
    void viewModeRadios();
    void monospaceAndCursorSurviveReload();
    void linksLineListsClonesAndFollowsClicks();
    void firstLineRenamesNote_data();
    void firstLineRenamesNote();
    void externalLinks_data();
    void externalLinks();
    void firstNoteIsCurrentAtStart();
    void noCurrentNoteTakesNoTyping_data();
    void noCurrentNoteTakesNoTyping();
    void markdownViewKeepsSourceTitle();
    void showingNotesChangesNoFile();
    void readOnlyNoteDisablesTimeButtons();
};

void TestItemView::storeInEachViewMode_data()
{
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // Plain text is stored as typed: "Plain\nbody" plus "!" gives "Plain\nbody!".
    QTest::newRow("plain") << "Plain#0"
                           << "!"
                           << "Plain\nbody!";
    // Each paragraph break of the editor becomes a hard line break, without a final one.
    QTest::newRow("markdown") << "Mark#0"
                              << "!"
                              << "Mark  \none  \ntwo!";
    // Here "two" stops being the last paragraph, so it gains the two blanks of a hard break, while
    // the new last line "three" gets none.
    QTest::newRow("markdown, new paragraph") << "Mark#0"
                                             << "\nthree"
                                             << "Mark  \none  \ntwo  \nthree";
    // An empty "stored" does not mean an empty note. It tells the test to look for parts of the
    // text, as the HTML is written out by Qt with a header of its own.
    QTest::newRow("html") << "Web#0"
                          << "!"
                          << "";
}

void TestItemView::storeInEachViewMode()
{
    QFETCH(QString, itemId);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select(itemId);
    // The box is clicked only when checked, since a click toggles it; an unconditional click would
    // lock a writable note and the typing would be lost.
    if (editor->readOnlyCheck->isChecked()) // a rendered note may be stored read-only
        editor->readOnlyCheck->click();
    typeAtEnd(editor, typed);
    // Leaving the note is the step that writes the editor's text back to the task read below.
    ws.select("Empty#0");

    // The task is looked up by the note's id, so the item number is cut off: "Mark#0" becomes
    // "Mark".
    const QString text = noteWithId(itemId.section('#', 0, 0))->text;
    if (stored.isEmpty()) {
        QVERIFY(text.startsWith("<!DOCTYPE HTML PUBLIC"));
        // The typed "!" lands right after the last paragraph's "more", so finding "more!" shows
        // that the edit reached the stored HTML.
        QVERIFY(text.contains("more!"));
    } else {
        QCOMPARE(text, stored);
    }
}

void TestItemView::markdownLoadKeepsCurrentDirectory()
{
    WindowWorkspace ws;
    ws.start(database);
    const QString before = QDir::currentPath();
    // Other code may run while the text is set (a timer of the document among it): the
    // directory it finds the program's files against must not move even then.
    QStringList duringLoad;
    // The signal is emitted while the text is being set, so the lambda sees the directory in the
    // middle of the load. Comparing only before and after would miss a change that is undone in
    // time.
    connect(ws.window->editor()->textEdit->document(), &QTextDocument::contentsChanged,
            ws.window.get(), [&duringLoad] { duringLoad << QDir::currentPath(); });
    ws.select("Mark#0");
    // The two blanks before each line feed are Markdown's hard break: they keep the three lines
    // apart but do not show up in the text themselves.
    QCOMPARE(ws.window->editor()->textEdit->toPlainText(), QString("Mark\none\ntwo"));
    QCOMPARE(QDir::currentPath(), before);
    // Without this check the next comparison would pass on an empty list, as it builds its
    // expected list from the recorded size.
    QVERIFY(!duringLoad.isEmpty());
    QCOMPARE(duringLoad, QStringList(duringLoad.size(), before));

    // Pictures are loaded again when the note is laid out, long after the directory is back.
    QDir().mkpath(ws.path("img/Mark"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(ws.path("img/Mark/img1.png")));
    // The resource is asked for directly, as the layout would do. The relative address
    // "Mark/img1.png" has to be found as img/Mark/img1.png although the current directory is
    // elsewhere.
    const QVariant loaded = ws.window->editor()->textEdit->loadResource(
        QTextDocument::ImageResource, QUrl("Mark/img1.png"));
    QVERIFY(!loaded.isNull());
}

void TestItemView::switchStoresPreviousNoteOnce()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    // A spy records only what is emitted after it is made, so it has to exist before the first
    // edit.
    QSignalSpy rows(ws.window->taskModel(), &QAbstractItemModel::dataChanged);

    ws.select("Plain#0");
    typeAtEnd(editor, "1");
    ws.select("Empty#0");
    QCOMPARE(noteWithId("Plain")->text, QString("Plain\nbody1"));
    QVERIFY(noteWithId("Plain")->changed);
    // The model marks a changed note with a bold font, so this checks that the mark reaches the
    // view and not just the task.
    QCOMPARE(ws.window->taskModel()
                 ->data(ws.window->taskModel()->indexOfTask(firstItem("Plain")), Qt::FontRole)
                 .value<QFont>()
                 .bold(),
             true);

    // The second round edits a note that is already marked as changed: the text grows from "body1"
    // to "body12", but the list of changed items must still hold "Plain#0" once.
    ws.select("Plain#0");
    typeAtEnd(editor, "2");
    ws.select("Empty#0");
    QCOMPARE(noteWithId("Plain")->text, QString("Plain\nbody12"));
    QCOMPARE(settings.changed_id, QStringList{"Plain#0"});
    QVERIFY(!rows.isEmpty());
}

void TestItemView::unchangedNoteStoresNothing()
{
    WindowWorkspace ws;
    ws.start(database);
    // Markdown is the telling case here. The editor shows "Mark\none\ntwo" without the blanks that
    // end the stored lines, so a comparison of shown with stored text would take the untouched
    // note for an edited one.
    ws.select("Mark#0");
    ws.select("Plain#0");
    QCOMPARE(noteWithId("Mark")->text, QString("Mark  \none  \ntwo"));
    QVERIFY(settings.changed_id.isEmpty());
    QVERIFY(!noteWithId("Mark")->changed);
}

void TestItemView::undoReturnsToLoadedState()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    QSignalSpy saveChanged(editor, &ItemView::saveChanged);
    ws.select("Plain#0");
    typeAtEnd(editor, "x");
    // The mark is set while typing, before the note is left or stored.
    QVERIFY(noteWithId("Plain")->changed);
    QCOMPARE(saveChanged.last().at(0).toBool(), true);

    editor->textEdit->undo();
    // One character was typed, so one undo leads back to the loaded text. The changed mark must go
    // with it, and the signal must report false so that saving is no longer offered.
    QVERIFY(!noteWithId("Plain")->changed);
    QCOMPARE(saveChanged.last().at(0).toBool(), false);
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbody"));
}

void TestItemView::viewModeRadios_data()
{
    // "view" is the value kept in the task, with an empty string for plain text; "readOnly" is the
    // state expected after the click.
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("readOnly");

    // Switching an empty note to Markdown leaves it writable, whereas the next row shows that a
    // note with text becomes read-only.
    QTest::newRow("markdown on empty note") << "Empty#0"
                                            << "MarkDown"
                                            << "md" << false;
    QTest::newRow("markdown on note with text") << "Plain#0"
                                                << "MarkDown"
                                                << "md" << true;
    QTest::newRow("html on note with text") << "Plain#0"
                                            << "HTML"
                                            << "html" << true;
    QTest::newRow("plain text on markdown note") << "Mark#0"
                                                 << "PlainText"
                                                 << "" << false;
}

void TestItemView::viewModeRadios()
{
    QFETCH(QString, itemId);
    QFETCH(QString, radio);
    QFETCH(QString, view);
    QFETCH(bool, readOnly);

    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select(itemId);
    // Names other than "MarkDown" and "HTML" fall through to the plain text button, so a misspelt
    // row would test the wrong mode without failing here.
    QRadioButton* button = radio == "MarkDown" ? editor->markDownRadio
                           : radio == "HTML"   ? editor->htmlRadio
                                               : editor->plainTextRadio;
    button->click();

    const TaskData* data = ws.window->tree()->currentTask()->data;
    QCOMPARE(data->view, view);
    // The read-only state is held in three places, the task's flag, the text widget and the check
    // box, and a change of view has to keep them in step.
    QCOMPARE(data->hasFlag(TaskData::ReadOnlyFlag), readOnly);
    QCOMPARE(editor->textEdit->isReadOnly(), readOnly);
    QCOMPARE(editor->readOnlyCheck->isChecked(), readOnly);
    QVERIFY(button->isChecked());
    // The monospace box can be used only in the plain text view.
    QCOMPARE(editor->monoCheck->isEnabled(), view.isEmpty());
}

void TestItemView::monospaceAndCursorSurviveReload()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    // A note that has not been worked in yet opens with the cursor at its start; this is the
    // baseline for the position checked at the end.
    QCOMPARE(editor->textEdit->textCursor().position(), 0);
    editor->monoCheck->click();
    QVERIFY(noteWithId("Plain")->hasFlag(TaskData::MonospaceFlag));
    QCOMPARE(editor->textEdit->currentCharFormat().fontStyleHint(), QFont::Monospace);

    typeAtEnd(editor, "!");
    ws.select("Empty#0");
    ws.select("Plain#0");
    // The cursor comes back to where typing ended: 5 characters of "Plain", the line feed and 5 of
    // "body!" make position 11. A reload that forgot the position would give 0.
    QCOMPARE(editor->textEdit->textCursor().position(), QString("Plain\nbody!").size());
}

void TestItemView::linksLineListsClonesAndFollowsClicks()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Plain#0");
    // A note that stands in one place only gets no links line.
    QCOMPARE(editor->linksLabel->text(), QString());

    ws.select("Shared#0");
    // The line lists both places of the note, the current one included. The text is compared
    // literally, so the blanks inside the tags count too.
    QCOMPARE(editor->linksLabel->text(), QString("< a href =  \"Shared#0\">Shared#0</a>; "
                                                 "< a href =  \"Shared#1\">Shared#1</a>; "));
    // Emitting the signal stands for a click and spares the test from finding the link's position
    // on the label.
    emit editor->linksLabel->linkActivated("Shared#1");
    QCOMPARE(ws.currentId(), QString("Shared#1"));
    // Both items share one note, so only the parent tells that the clone under "Empty" was reached
    // and not the first item under "Plain".
    QCOMPARE(ws.window->tree()->currentTask()->parent->data->name, QString("Empty"));
}

void TestItemView::firstLineRenamesNote_data()
{
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<quint8>("flags");
    QTest::addColumn<QString>("name");

    // The hash is dropped from the title, but the blank after it and the star stay: "# Plan*"
    // becomes " Plan*".
    QTest::newRow("title follows first line") << "# Plan*" << quint8(0x05) << " Plan*";
    // This row and the next differ from the first by a single bit each, 0x80 and 0x10, and either
    // one keeps the title "Plain" whatever the first line says.
    QTest::newRow("locked title") << "Other" << quint8(0x85) << "Plain";
    QTest::newRow("protected note") << "Other" << quint8(0x15) << "Plain";
    QTest::newRow("html source line") << "<!DOCTYPE HTML PUBLIC x" << quint8(0x05) << "Plain";
}

void TestItemView::firstLineRenamesNote()
{
    QFETCH(QString, firstLine);
    QFETCH(quint8, flags);
    QFETCH(QString, name);

    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    // The flags are written straight into the task, so a row tests exactly its own bits without
    // going through the check boxes.
    noteWithId("Plain")->flags = flags;
    ws.select("Plain#0");
    // The whole first line is selected and replaced in one edit. Typing it key by key would rename
    // the note at every step on the way.
    QTextCursor cursor = editor->textEdit->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->textEdit->setTextCursor(cursor);
    editor->textEdit->insertPlainText(firstLine);

    const TaskData* data = ws.window->tree()->currentTask()->data;
    QCOMPARE(data->name, name);
    // The note's id follows its title, and so do the ids of its items.
    QCOMPARE(ws.window->tree()->currentTask()->id().section('#', 0, 0), data->id);

    // Typing on the second line leaves the name alone.
    typeAtEnd(editor, "z");
    QCOMPARE(data->name, name);
}

void TestItemView::externalLinks_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");

    // Web and mail addresses open without a question, files and other schemes only after a yes,
    // and an anchor within the note is neither asked about nor handed on.
    QTest::newRow("web") << "https://example.org/a" << false << false << true;
    QTest::newRow("mail") << "mailto:me@example.org" << false << false << true;
    QTest::newRow("file, refused") << "file:///bin/sh" << false << true << false;
    QTest::newRow("file, allowed") << "file:///tmp/x.txt" << true << true << true;
    QTest::newRow("other scheme, refused") << "smb://host/share" << false << true << false;
    QTest::newRow("within the note") << "#top" << false << false << false;
}

void TestItemView::externalLinks()
{
    QFETCH(QString, url);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, opened);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    prompt.answers = {answer};
    ws.start(database);
    QList<QUrl> openedUrls;
    ItemView* editor = ws.window->editor();
    // The current hooks are copied and only openUrl is replaced, so the others keep working and no
    // browser is started; the addresses are collected instead.
    ItemView::Hooks hooks = editor->hooks();
    hooks.openUrl = [&openedUrls](const QUrl& target) {
        openedUrls.append(target);
        return true;
    };
    editor->setHooks(hooks);
    ws.select("Web#0");
    const QString before = editor->textEdit->toPlainText();
    emit editor->textEdit->anchorClicked(QUrl(url));

    // One box at most may appear, and its text has to name the address so that the user knows what
    // the answer is for.
    QCOMPARE(prompt.shown.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY(prompt.shown.first().text.contains(url));
    QCOMPARE(openedUrls, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    // The link never replaces the note shown in the editor.
    QCOMPARE(editor->textEdit->toPlainText(), before);
}

// A start id that names no note, as a tree generated elsewhere has, still gives the editor a
// note to type into.
void TestItemView::firstNoteIsCurrentAtStart()
{
    WindowWorkspace ws;
    // The option must be in place before start, which opens the tree and picks the first note. No
    // task has the id "Gone", so the choice falls back to "Plain#0".
    ws.options.insert("start_id", "Gone#0");
    ws.start(database);
    ItemView* editor = ws.window->editor();
    QCOMPARE(ws.currentId(), QString("Plain#0"));
    QVERIFY(editor->textEdit->isEnabled());
    QCOMPARE(editor->textEdit->toPlainText(), QString("Plain\nbody"));
}

void TestItemView::noCurrentNoteTakesNoTyping_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QString>("search");

    // The two rows reach the same state by different ways: a tree without tasks, and a full tree
    // whose tasks are all filtered out.
    QTest::newRow("empty tree") << QByteArray("<task name=\"root\"/>\n") << "";
    QTest::newRow("search that finds nothing") << database << "nowhere";
}

void TestItemView::noCurrentNoteTakesNoTyping()
{
    QFETCH(QByteArray, tree);
    QFETCH(QString, search);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(tree);
    ItemView* editor = ws.window->editor();
    if (!search.isEmpty()) {
        // The search is typed as keys, as a user would enter it, and must leave the tree without a
        // current index.
        QTest::keyClicks(ws.window->searchField(), search);
        QVERIFY(!ws.window->tree()->currentIndex().isValid());
    }
    QCOMPARE(ws.currentId(), QString());
    // The text on show is noted rather than assumed to be empty; what matters is that the keys
    // sent below do not alter it.
    const QString shown = editor->textEdit->toPlainText();
    // Qt gives no key events to a disabled widget, so the words cannot gather in an editor that
    // has no note to store them in.
    QVERIFY(!editor->textEdit->isEnabled());
    QCOMPARE(editor->linksLabel->text(), QString());
    QTest::keyClicks(editor->textEdit, "lost words");
    QCOMPARE(editor->textEdit->toPlainText(), shown);
    QVERIFY(!editor->textEdit->document()->isModified());
    QVERIFY(!ws.action("saveAction")->isEnabled());
    QVERIFY(prompt.shown.isEmpty());
}

// The title is the first line of the stored Markdown, not of the paragraph the view shows.
void TestItemView::markdownViewKeepsSourceTitle()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    ws.select("Empty#0");
    // "Empty" has no text, so these two lines become its whole content and the first of them its
    // title.
    typeAtEnd(editor, "Title line\nsecond line");
    editor->markDownRadio->click();
    // A lone line feed is a soft break in Markdown, so the view joins both lines with a blank.
    QCOMPARE(editor->textEdit->toPlainText(), QString("Title line second line"));
    ws.action("saveAction")->trigger();
    const QByteArray saved = Workspace::read(ws.path("db.xml"));
    // A title taken from the view would read "Title line second line" in the file.
    QVERIFY2(saved.contains("<task name=\"Title line\" view=\"md\" id=\"Title line\""),
             saved.constData());

    // The view keeps the lines of a paragraph only joined: once edited there, the stored text
    // has them on one line, and the title follows that line.
    editor->readOnlyCheck->click();
    editor->textEdit->setTextCursor(QTextCursor(editor->textEdit->document()));
    QTest::keyClicks(editor->textEdit, "New ");
    const Task* item = ws.window->tree()->currentTask();
    // The store is called directly, so the note stays current and the same item can be read
    // afterwards.
    editor->onSaveEditor(ws.window->tree()->currentTask());
    QCOMPARE(item->data->text, QString("New Title line second line"));
    QCOMPARE(item->data->name, QString("New Title line second line"));
}

// Loading, showing, switching and searching are no edits: no name, id, changed mark or file
// changes, though the note's id is not its title's id form.
void TestItemView::showingNotesChangesNoFile()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.start(shownDatabase);
    ItemView* editor = ws.window->editor();
    ws.select("Shared_idea#0");
    QCOMPARE(editor->textEdit->toPlainText(), QString("Shared idea\nbody"));
    ws.select("Other#0");
    // Item "#1" is the clone under "Other", so the same note is shown again from its second place.
    ws.select("Shared_idea#1");
    ws.select("Title_line#0");
    QCOMPARE(editor->textEdit->toPlainText(), QString("Title line second line"));
    ws.select("Shared_idea#0");
    QTest::keyClicks(ws.window->searchField(), "idea");
    ws.select("Shared_idea#1");
    ws.window->searchField()->clear();
    // Clearing the filter must keep the clone current and not jump to the first item of the same
    // note.
    QCOMPARE(ws.currentId(), QString("Shared_idea#1"));
    // A click into the text without typing is no edit either.
    QTest::mouseClick(editor->textEdit->viewport(), Qt::LeftButton);

    // QVERIFY leaves the test when it fails, so a note whose id has changed ends it here and not
    // in a null pointer below.
    QVERIFY(noteWithId("Shared_idea"));
    QCOMPARE(noteWithId("Shared_idea")->name, QString("Shared idea"));
    QCOMPARE(noteWithId("Title_line")->name, QString("Title line"));
    QVERIFY(settings.changed_id.isEmpty());
    for (const char* id : {"Shared_idea", "Other", "Title_line"})
        QVERIFY2(!noteWithId(id)->changed, qPrintable(id));
    QVERIFY(!ws.action("saveAction")->isEnabled());

    ws.action("saveAction")->trigger();
    ws.close();
    // The file is read after the window is closed, so a write made on closing would show as well
    // as one made by saving.
    QCOMPARE(Workspace::read(ws.path("db.xml")), shownDatabase);
    QVERIFY(prompt.shown.isEmpty());
}

void TestItemView::readOnlyNoteDisablesTimeButtons()
{
    WindowWorkspace ws;
    ws.start(database);
    ItemView* editor = ws.window->editor();
    const QList<QPushButton*> timeButtons{editor->timeButton, editor->startButton,
                                          editor->stopButton};
    ws.select("Plain#0");
    for (QPushButton* button : timeButtons)
        QVERIFY(button->isEnabled());
    editor->readOnlyCheck->click();
    for (QPushButton* button : timeButtons)
        QVERIFY(!button->isEnabled());
    // Going away and back loads the note again, so the buttons must now follow the stored flag and
    // not the last click.
    ws.select("Empty#0");
    ws.select("Plain#0");
    for (QPushButton* button : timeButtons)
        QVERIFY(!button->isEnabled());
    editor->readOnlyCheck->click();
    for (QPushButton* button : timeButtons)
        QVERIFY(button->isEnabled());
    // A rendered view is stored read-only, and so takes no marks.
    editor->markDownRadio->click();
    QVERIFY(editor->textEdit->isReadOnly());
    for (QPushButton* button : timeButtons)
        QVERIFY(!button->isEnabled());
}

// Widgets need the application object that this main function creates. The moc file is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestItemView)
#include "tst_itemview.moc"
