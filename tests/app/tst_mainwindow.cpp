/*
 * Drives the main window as a user would, with keys, triggered actions and closing, and checks
 * tree, editor, menus, status bar and files afterwards. Each test starts its own window through
 * WindowWorkspace, mostly on the small database below, and finds commands by their object names.
 * Tests that depend on keyboard focus call showActive() before sending keys. Boxes go through the
 * prompt handler: a ScriptedPrompt records them, while a WidgetPromptHandler shows real ones,
 * which must be answered from a timer because they are modal.
 */
#include "itemview.h"
#include "proxymodel.h"
#include "taskmodel.h"
#include "treebuilder.h"
#include "widgetprompt.h"
#include "windowfixture.h"
#include "windowstate.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

namespace
{

// The four top titles differ partly in case alone and are out of order, so sorting has something
// to do. "abc" occurs only in the text of B, which tells a match in the text from one in a title.
// The first line of each text is the note's title.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"b\" id=\"b\" flags=\"5\" text=\"b\"/>\n"
                            "    <task name=\"B\" id=\"B\" flags=\"5\" text=\"B&#10;holds abc\"/>\n"
                            "    <task name=\"a\" id=\"a\" flags=\"5\" text=\"a\">\n"
                            "        <task name=\"Deep\" id=\"Deep\" flags=\"5\" text=\"Deep\"/>\n"
                            "    </task>\n"
                            "    <task name=\"A\" id=\"A\" flags=\"5\" text=\"A\"/>\n"
                            "</task>\n";

// In the order of the tool bar. The empty entry, at index 17, is the place of the search field,
// whose action has no text.
const QStringList toolbarTexts = {"Сохранить",
                                  "Синхронизация ",
                                  "Добавить заметку",
                                  "Добавить подзаметку",
                                  "Добавить задачу",
                                  "Добавить подзадачу",
                                  "Отменить редактирование Ctrl+Z",
                                  "Восстановить редактирование Ctrl+Y",
                                  "Переместить влево",
                                  "Переместить вправо",
                                  "Переместить вверх",
                                  "Переместить вниз",
                                  "Скопировать ссылку на заметку",
                                  "Вставить ссылку на заметку",
                                  "Переместить заметку",
                                  "Удалить заметку",
                                  "Отмена последних изменений",
                                  "",
                                  "Очистить поиск",
                                  "Search in the current branch"};

// A separator has no text and gives an empty string, so it stays visible in the joined result.
QStringList entryTexts(const QWidget* owner)
{
    QStringList texts;
    for (const QAction* action : owner->actions())
        texts << action->text();
    return texts;
}

QStringList menuTexts(const MainWindow& window)
{
    QStringList texts;
    // One line for each menu; a separator shows as two bars with only blanks between them.
    for (const QAction* action : window.menuBar()->actions())
        texts << action->text() + ": " + entryTexts(action->menu()).join(" | ");
    return texts;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void structureAfterStart();
    void failedStartConnectsNothing();
    void checkMarksFollowSettings();
    void ctrlSSaves();
    void altShortcutsReachTheEditor_data();
    void altShortcutsReachTheEditor();
    void searchAndClear();
    void sortOneLevel_data();
    void sortOneLevel();
    void aboutBox();
    void standardShortcuts_data();
    void standardShortcuts();
    void typingNamesTheNote_data();
    void typingNamesTheNote();
    void findAndEscape();
    void clearedSearchKeepsTheOpenBranches();
    void searchCountInStatusBar_data();
    void searchCountInStatusBar();
    void quitRunsTheExitSave();
    void quitAskedInABoxGoesOnAfterTheAnswer();
    void commandsOffWithoutATree();
    void windowStateComesBack();
    void titleColumnAndToolTips_data();
    void titleColumnAndToolTips();
    void debugLinesOnlyWhenAsked();
};

// Pins down what a good start builds: menus, tool bar, icons, object names and the first state of
// the commands. A new menu entry changes the texts below and the number of names.
void TestMainWindow::structureAfterStart()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);

    QCOMPARE(window.windowTitle(), QString("Kestrelbook - db.xml"));
    QCOMPARE(window.size(), QSize(1000, 600));
    QCOMPARE(
        menuTexts(window),
        QStringList({"&File: Сохранить | Открыть | &Import… | &Export… | Export the &branch… | "
                     "Синхронизация  |  | &Quit",
                     "&Tree: Show planned time | Show elapsed time | Sort by title (A-Z) | "
                     "Переместить вверх | Переместить вниз | Переместить влево | "
                     "Переместить вправо |  | &New note | &Rename |  | Cu&t note | &Copy note | "
                     "&Paste note | Удалить заметку",
                     "&Edit: Math enable | Отменить редактирование Ctrl+Z | "
                     "Восстановить редактирование Ctrl+Y |  | &Переместить строку ввверх | "
                     "&Переместить строку вниз |  | &Дата и время | &Начало периода | "
                     "&Конец периода |  | &Find | Find &next | Find p&revious | "
                     "Search in the current branch |  | Find in the n&ote | "
                     "Re&place in the note |  | Note &history… |  | &Spelling",
                     "&Help: &Keys | Show the &welcome notes |  | &About Kestrelbook"}));

    auto* toolBar = window.findChild<QToolBar*>();
    QCOMPARE(entryTexts(toolBar), toolbarTexts);
    for (QAction* action : toolBar->actions()) {
        if (action->text().isEmpty())
            continue; // the search field
        const QSize size = action->icon().availableSizes().value(0);
        // The four arrows are smaller than the other icons. "Переместить заметку" begins with the
        // same word but is an ordinary command, hence the second condition.
        const bool arrow =
            action->text().startsWith("Переместить") && !action->text().endsWith("заметку");
        QCOMPARE(size, arrow ? QSize(30, 30) : QSize(32, 32));
    }
    QCOMPARE(window.searchField()->width(), 60);
    // Every entry of the menus and the tool bar has a name of its own to be found by.
    QList<QAction*> entries = toolBar->actions();
    // Commands that sit in a menu and in the tool bar come up twice in this list.
    for (const QAction* menu : window.menuBar()->actions())
        entries += menu->menu()->actions();
    QHash<QString, QString> names;
    for (const QAction* action : entries) {
        if (action->isSeparator() || action == toolBar->actions().at(17))
            continue; // the search field's place
        const QString name = action->objectName();
        QVERIFY2(!name.isEmpty(), qPrintable(action->text()));
        // A name seen for the first time is compared with its own text and passes. Seen again, it
        // must belong to the same text, so a shared command is accepted and two commands with one
        // name are not.
        QVERIFY2(names.value(name, action->text()) == action->text(), qPrintable(name));
        names.insert(name, action->text());
    }
    // 39 commands in the menus and 9 more that only the tool bar has: the four that add, copy,
    // paste and move link, reload, and clear search.
    QCOMPARE(names.size(), 48);
    QCOMPARE(ws.action("saveAction")->shortcut(), QKeySequence("Ctrl+S"));
    QVERIFY(ws.action("copyLinkAction")->isEnabled());
    QVERIFY(!ws.action("pasteLinkAction")->isEnabled());
    QVERIFY(!ws.action("moveLinkAction")->isEnabled());
    QVERIFY(ws.action("showPlannedAction")->isCheckable());
    QVERIFY(!ws.action("sortAction")->isCheckable());

    auto* splitter = qobject_cast<QSplitter*>(window.centralWidget());
    QVERIFY(splitter);
    QCOMPARE(splitter->widget(0), window.tree());
    QCOMPARE(splitter->widget(1), window.editor());
}

// A settings document that does not parse leaves a reduced window: short menus, a tool bar with
// everything off and no central widget.
void TestMainWindow::failedStartConnectsNothing()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(database);
    ws.write("settings.json", "{");
    // Handed to the workspace so that ws.close() ends this window as it would a started one.
    ws.window = std::make_unique<MainWindow>();
    MainWindow& window = *ws.window;
    // Drops the box about the broken document, so that the count below holds only what the
    // triggers cause.
    prompt.shown.clear();

    QCOMPARE(menuTexts(window), QStringList({"&File: &Quit",
                                             "&Tree: Show planned time | Show elapsed time | "
                                             "Sort by title (A-Z)",
                                             "&Edit: Math enable",
                                             "&Help: &Keys | Show the &welcome notes |  | "
                                             "&About Kestrelbook"}));
    QCOMPARE(entryTexts(window.findChild<QToolBar*>()), toolbarTexts);
    QVERIFY(!window.centralWidget());
    // Nothing there works, and nothing looks as if it would.
    for (const QAction* action : window.findChild<QToolBar*>()->actions())
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

    const QByteArray before = Workspace::read(ws.path("db.xml"));
    // Covers every action in the window, Quit included. Disabled ones ignore trigger(), so
    // whatever reacts here is really on.
    for (QAction* action : window.findChildren<QAction*>())
        action->trigger();
    // Only Help's About speaks.
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].title, QString("About Kestrelbook"));
    QCOMPARE(window.rootTask()->childCount(), 0);
    // The exit of a loaded tree writes this backup; with nothing loaded there must be none.
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
    ws.close();
    QCOMPARE(Workspace::read(ws.path("db.xml")), before);
}

void TestMainWindow::checkMarksFollowSettings()
{
    WindowWorkspace ws;
    // Set before start(), so that the window already finds the option when it is built.
    ws.options.insert("planned_time", true);
    MainWindow& window = ws.start(database);
    QVERIFY(ws.action("showPlannedAction")->isChecked());
    QVERIFY(!ws.action("showElapsedAction")->isChecked());
    // The title and the planned time.
    QCOMPARE(window.taskModel()->columnCount(), 2);
}

void TestMainWindow::ctrlSSaves()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    // Counts the triggers, one for each place the focus was in, so a shortcut that works in the
    // tree alone would be noticed.
    QSignalSpy saves(ws.action("saveAction"), &QAction::triggered);
    for (QWidget* focus :
         {static_cast<QWidget*>(window.tree()), static_cast<QWidget*>(window.editor()->textEdit)}) {
        // Saving is offered once there is something to save.
        ws.select("A#0");
        // Makes the tree differ from the file, which turns the save command on again after the
        // previous round.
        QTest::keyClicks(window.editor()->textEdit, "x");
        QVERIFY(ws.action("saveAction")->isEnabled());
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!ws.action("saveAction")->isEnabled());
        const QString said = window.statusBar()->currentMessage();
        // The time varies, so only its form is checked.
        QVERIFY2(QRegularExpression("^Saved at \\d\\d:\\d\\d$").match(said).hasMatch(),
                 qPrintable(said));
    }
    QCOMPARE(saves.size(), 2);
}

// The expected texts are beginnings. The last three rows stop where the inserted date and time
// would start, as those differ with each run.
void TestMainWindow::altShortcutsReachTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Alt+Up") << int(Qt::Key_Up) << "holds abc\nB\nthird";
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << "B\nthird\nholds abc";
    QTest::newRow("Alt+0") << int(Qt::Key_0) << "B\nholds abc\nthird\n[time =";
    QTest::newRow("Alt+1") << int(Qt::Key_1) << "B\nholds abc\nthird\n[start=";
    QTest::newRow("Alt+2") << int(Qt::Key_2) << "B\nholds abc\nthird[stop =";
}

void TestMainWindow::altShortcutsReachTheEditor()
{
    QFETCH(int, key);
    QFETCH(QString, expected);

    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    ws.select("B#0");
    QTextBrowser* text = window.editor()->textEdit;
    text->setFocus();
    // Return and "third" at the end make three lines, "B", "holds abc" and "third"; the cursor
    // then goes to the middle one, which has a neighbour to change places with in both directions.
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "third");
    text->moveCursor(QTextCursor::Start);
    text->moveCursor(QTextCursor::Down);

    QTest::keyClick(text, Qt::Key(key), Qt::AltModifier);
    QVERIFY2(text->toPlainText().startsWith(expected), qPrintable(text->toPlainText()));
}

// The branches open before a search, and those leading to the note found, are open after it.
void TestMainWindow::clearedSearchKeepsTheOpenBranches()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start("<task name=\"root\">\n"
                                  "    <task name=\"P\" id=\"P\" flags=\"5\" text=\"P\">\n"
                                  "        <task name=\"P1\" id=\"P1\" flags=\"5\" text=\"P1\"/>\n"
                                  "    </task>\n"
                                  "    <task name=\"Q\" id=\"Q\" flags=\"5\" text=\"Q\">\n"
                                  "        <task name=\"Q1\" id=\"Q1\" flags=\"5\" text=\"Q1\">\n"
                                  "            <task name=\"Q2\" id=\"Q2\" flags=\"5\" "
                                  "text=\"Q2&#10;needle\"/>\n"
                                  "        </task>\n"
                                  "    </task>\n"
                                  "    <task name=\"R\" id=\"R\" flags=\"5\" text=\"R\">\n"
                                  "        <task name=\"R1\" id=\"R1\" flags=\"5\" text=\"R1\"/>\n"
                                  "    </task>\n"
                                  "</task>\n");
    MyTreeView* tree = window.tree();
    ws.select("P1#0");
    // Selecting P1 opened its parent, which is the branch that was open before the search.
    QCOMPARE(tree->expandedIds(), QStringList{"P#0"});

    QTest::keyClicks(window.searchField(), "needle");
    ws.select("Q2#0");
    ws.action("clearSearchAction")->trigger();

    QCOMPARE(ws.currentId(), QString("Q2#0"));
    // Sorted because only the set of open branches matters here. R is missing from it: it was
    // neither open before nor on the way to Q2.
    QStringList open = tree->expandedIds();
    open.sort();
    QCOMPARE(open, QStringList({"P#0", "Q#0", "Q1#0"}));
}

void TestMainWindow::searchAndClear()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    // A nested note that the search will hide, so that coming back to it also needs its branch to
    // be shown again.
    ws.select("Deep#0");
    QVERIFY(window.editor()->textEdit->isEnabled());

    // Capitals find "holds abc", so case does not count. Deep is hidden by this, and the editor is
    // closed with it.
    QTest::keyClicks(window.searchField(), "ABC");
    QCOMPARE(topTitles(*window.proxy()), QStringList{"B"});
    QVERIFY(!window.editor()->textEdit->isEnabled());

    // Added to what is there: the field now holds "ABC#", which no note matches although "ABC"
    // did.
    QTest::keyClicks(window.searchField(), "#");
    QCOMPARE(topTitles(*window.proxy()), QStringList{});
    // The search hid the item the user was on; clearing it comes back there.
    ws.action("clearSearchAction")->trigger();
    // The place is kept over two searches, the second of which left the tree without a row.
    QCOMPARE(ws.currentId(), QString("Deep#0"));
    QVERIFY(window.editor()->textEdit->isEnabled());
    QTest::keyClicks(window.searchField(), "ABC#");
    QCOMPARE(topTitles(*window.proxy()), QStringList{});
    // A note inserted while the search hides everything is seen, current.
    ws.action("insertSubNoteAction")->trigger();
    // The new note does not match "ABC#" either; it is shown because it was just made.
    QCOMPARE(topTitles(*window.proxy()), QStringList{"new note"});
    QCOMPARE(ws.currentId().section('#', 0, 0), QString("temp_task"));

    // Items made while a search is active show again when it is cleared.
    addNote(window.rootTask(), "new");
    ws.action("clearSearchAction")->trigger();
    QCOMPARE(window.searchField()->text(), QString());
    // The four notes of the database, the one inserted during the search and "new".
    QCOMPARE(window.proxy()->rowCount(), 6);
    // This row is "a" with Deep below it, pushed down by one of the two new notes.
    QCOMPARE(window.proxy()->rowCount(window.proxy()->index(3, 0)), 1);
    // The current note is open for editing again.
    QVERIFY(window.editor()->textEdit->isEnabled());
    QCOMPARE(ws.currentId().section('#', 0, 0), QString("temp_task"));
}

void TestMainWindow::sortOneLevel_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("top");

    // Capitals come before small letters, so the order is that of the character codes and not that
    // of a dictionary.
    QTest::newRow("no current item") << "" << QStringList{"A", "B", "a", "b"};
    QTest::newRow("top-level item current") << "b#0" << QStringList{"A", "B", "a", "b"};
    // Sorting below "a" leaves the top level alone.
    QTest::newRow("child current") << "Deep#0" << QStringList{"b", "B", "a", "A"};
}

void TestMainWindow::sortOneLevel()
{
    QFETCH(QString, current);
    QFETCH(QStringList, top);

    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    if (!current.isEmpty())
        ws.select(current);
    QVERIFY(!ws.action("saveAction")->isEnabled());
    ws.action("sortAction")->trigger();
    QCOMPARE(topTitles(*window.proxy()), top);
    // Holds for all three rows. In the last, Deep is alone on its level and nothing can move, yet
    // the command still counts as a change.
    QVERIFY(ws.action("saveAction")->isEnabled());
}

// The About box goes through the boxes' seam like every other box: the scripted prompt reads
// it, and the widget handler shows it as a message box.
void TestMainWindow::aboutBox()
{
    WindowWorkspace ws;
    ws.start(database);
    {
        // The block ends the scripted prompt before another handler is set below.
        ScriptedPrompt prompt;
        ws.action("aboutAction")->trigger();
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown[0].icon, prompt::Icon::Program);
        QCOMPARE(prompt.shown[0].title, QString("About Kestrelbook"));
        QVERIFY(prompt.shown[0].text.contains("Kestrelbook " KBK_VERSION));
        QVERIFY(prompt.shown[0].text.contains(qVersion()));
    }

    WidgetPromptHandler boxes;
    prompt::setHandler(&boxes);
    // The handler is a local object, so the pointer must be taken back before it dies, also when a
    // failing comparison leaves the test early.
    const auto restore = qScopeGuard([] { prompt::setHandler(nullptr); });
    QString title, text;
    // Queued before the trigger: the box is modal, so trigger() returns only after it is closed,
    // and the timer fires inside the box's own event loop. If no message box is up, the title
    // stays empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    ws.action("aboutAction")->trigger();
    QCOMPARE(title, QString("About Kestrelbook"));
    QVERIFY(text.contains("Kestrelbook " KBK_VERSION));
    QVERIFY(text.contains(qVersion()));
}

void TestMainWindow::standardShortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QKeySequence>>("keys");

    // Taken from Qt at run time because the standard keys differ between platforms; F2 and Ctrl+S
    // are set by the program and the same on each.
    QTest::newRow("new") << "newAction" << QKeySequence::keyBindings(QKeySequence::New);
    QTest::newRow("find") << "findAction" << QKeySequence::keyBindings(QKeySequence::Find);
    QTest::newRow("rename") << "renameAction" << QList<QKeySequence>{Qt::Key_F2};
    QTest::newRow("save") << "saveAction" << QList<QKeySequence>{Qt::CTRL | Qt::Key_S};
    // None on some systems, where the window's close button and Alt+F4 quit.
    QTest::newRow("quit") << "quitAction" << QKeySequence::keyBindings(QKeySequence::Quit);
}

// Each key reaches its action from the tree and from the note's text alike.
void TestMainWindow::standardShortcuts()
{
    QFETCH(QString, name);
    QFETCH(QList<QKeySequence>, keys);

    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    QAction* action = ws.action(name);
    QCOMPARE(action->shortcuts(), keys);
    // Without a key on this platform there is nothing to press; the empty list itself has been
    // compared.
    if (keys.isEmpty())
        return;
    // Stopped at the action, so that the window stays as it is between the two presses.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    // A command such as save is off until something changes, and a disabled action does not answer
    // its shortcut.
    action->setEnabled(true);
    QSignalSpy triggered(action, &QAction::triggered);
    for (QWidget* focus :
         {static_cast<QWidget*>(window.tree()), static_cast<QWidget*>(window.editor()->textEdit)}) {
        ws.select("A#0");
        focus->setFocus();
        QTest::keySequence(focus, keys.first());
    }
    // One from the tree and one from the text. An ambiguous shortcut would not emit triggered and
    // so leave the count short.
    QCOMPARE(triggered.size(), 2);
}

// Step is "F2" or "Insert" for a key press and otherwise the name of an action. An empty title
// means that the step must change nothing, not even the focus. Top is the list of top-level titles
// afterwards.
void TestMainWindow::typingNamesTheNote_data()
{
    // How the note is reached: a key pressed in the tree or an action triggered; typing then
    // goes wherever the focus went.
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("top");

    const QStringList unchanged{"b", "B", "a", "A"};
    QTest::newRow("F2 renames") << "B#0" << false << ""
                                << "F2"
                                << "Named"
                                << "Named\nholds abc" << QStringList{"b", "Named", "a", "A"};
    // The note is selected first and the search typed after it, which closes the editor; F2 has to
    // open it again before the typing can land there.
    QTest::newRow("F2 opens the editor a search closed")
        << "B#0" << false << "holds"
        << "F2"
        << "Named"
        << "Named\nholds abc" << QStringList{"Named"};
    // The cursor stands at the start without selecting the title, so the word goes in front of the
    // text, while the title in the tree stays B.
    QTest::newRow("F2 on a locked title only focuses") << "B#0" << true << ""
                                                       << "F2"
                                                       << "B"
                                                       << "NamedB\nholds abc" << unchanged;
    QTest::newRow("F2 without a current item") << "" << false << ""
                                               << "F2"
                                               << ""
                                               << "" << unchanged;
    // The new note goes right behind the current one; without a current note, as in the next row,
    // it becomes the first.
    QTest::newRow("Ctrl+N after the current item")
        << "b#0" << false << ""
        << "newAction"
        << "Named"
        << "Named" << QStringList{"b", "Named", "B", "a", "A"};
    QTest::newRow("Ctrl+N without a current item")
        << "" << false << ""
        << "newAction"
        << "Named"
        << "Named" << QStringList{"Named", "b", "B", "a", "A"};
    QTest::newRow("Insert in the tree") << "A#0" << false << ""
                                        << "Insert"
                                        << "Named"
                                        << "Named" << QStringList{"b", "B", "a", "A", "Named"};
    // The new note goes below the current one, so the top level does not change.
    QTest::newRow("subnote") << "A#0" << false << ""
                             << "insertSubNoteAction"
                             << "Named"
                             << "Named" << unchanged;
    QTest::newRow("subtask") << "b#0" << false << ""
                             << "insertSubTaskAction"
                             << "Named"
                             << "Named" << unchanged;
    QTest::newRow("task") << "b#0" << false << ""
                          << "insertTaskAction"
                          << "Named"
                          << "Named" << QStringList{"b", "Named", "B", "a", "A"};
}

void TestMainWindow::typingNamesTheNote()
{
    QFETCH(QString, current);
    QFETCH(bool, locked);
    QFETCH(QString, search);
    QFETCH(QString, step);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, top);

    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    // Set on the note after loading, as the database holds none that is locked.
    if (locked)
        noteWithId("B")->setFlag(TaskData::TitleLockedFlag, true);
    // The first note is current from the start; the view can still be left without one.
    if (!current.isEmpty())
        ws.select(current);
    else
        window.tree()->selectionModel()->clearCurrentIndex();
    if (!search.isEmpty())
        QTest::keyClicks(window.searchField(), search);
    // The tree would make its first row current when it takes the focus.
    QWidget* focus = current.isEmpty() ? static_cast<QWidget*>(window.searchField())
                                       : static_cast<QWidget*>(window.tree());
    focus->setFocus();

    if (step == "F2")
        QTest::keyClick(focus, Qt::Key_F2);
    else if (step == "Insert")
        QTest::keyClick(focus, Qt::Key_Insert);
    else
        ws.action(step)->trigger();
    QTextBrowser* edit = window.editor()->textEdit;
    // Nothing was opened for typing, so the test ends here: "Named" would otherwise go into the
    // search field.
    if (title.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(topTitles(*window.proxy()), top);
        return;
    }
    QCOMPARE(QApplication::focusWidget(), edit);
    // Not the tree's own editor: its text would be thrown away.
    QVERIFY(!window.tree()->viewport()->findChild<QLineEdit*>());

    // Sent to whatever has the focus and not to the editor by name, since that is where a user's
    // typing would go.
    QTest::keyClicks(QApplication::focusWidget(), "Named");
    QCOMPARE(window.tree()->currentTask()->data->name, title);
    QCOMPARE(edit->toPlainText(), text);
    QCOMPARE(topTitles(*window.proxy()), top);
}

void TestMainWindow::findAndEscape()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    QLineEdit* field = window.searchField();
    // Set by code, as the leftover of an earlier search that Ctrl+F has to select.
    field->setText("old");
    ws.select("a#0");
    window.tree()->setFocus();

    QTest::keyClick(window.tree(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), field);
    // What was there is replaced by what the user types.
    QCOMPARE(field->selectedText(), QString("old"));
    QTest::keyClicks(field, "deep");
    // Deep is the match; "a" is shown because it leads there.
    QCOMPARE(topTitles(*window.proxy()), QStringList{"a"});

    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    QCOMPARE(topTitles(*window.proxy()), (QStringList{"b", "B", "a", "A"}));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    // The first Escape clears the search but stays in the field, so another word can be typed at
    // once.
    QCOMPARE(QApplication::focusWidget(), field);

    // With nothing to clear, Escape goes back to the tree.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), window.tree());
}

void TestMainWindow::searchCountInStatusBar_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("message");

    QTest::newRow("none") << "zzz"
                          << "No notes match";
    QTest::newRow("one, by its text") << "abc"
                                      << "1 note matches";
    // "a", "A" and "B" (by its text); the root's title is no note's.
    QTest::newRow("several") << "a"
                             << "3 notes match";
    // "#" brings up all five notes, the nested Deep included, so the number is not that of the
    // top-level rows.
    QTest::newRow("every title") << "#"
                                 << "5 notes match";
    QTest::newRow("cleared") << ""
                             << "";
}

void TestMainWindow::searchCountInStatusBar()
{
    QFETCH(QString, search);
    QFETCH(QString, message);

    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    // Leaves the message of an earlier search behind, so the row with the empty search shows that
    // it goes away.
    QTest::keyClicks(window.searchField(), "zz");
    window.searchField()->clear();
    QTest::keyClicks(window.searchField(), search);
    // An empty string sends no key, so the search's handler is called directly.
    if (search.isEmpty())
        window.onSearchEdited();
    QCOMPARE(window.statusBar()->currentMessage(), message);
}

// Quitting closes the window as the user's close does: the exit's save runs.
void TestMainWindow::quitRunsTheExitSave()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    ws.select("A#0");
    // Typed at the start of the text and not saved, so that "xA" can reach the file only through
    // the exit.
    QTest::keyClicks(window.editor()->textEdit, "x");

    ws.action("quitAction")->trigger();
    QVERIFY(!window.isVisible());
    QVERIFY(Workspace::read(ws.path("db.xml")).contains("text=\"xA\""));
    QVERIFY(QFile::exists(ws.path("temp.xml")));
}

// The keys that quit, pressed while a box waits for its answer (the image folder's question
// of a removal), quit once it is answered: one press is enough. The box, untitled by the
// program, bears the program's name.
void TestMainWindow::quitAskedInABoxGoesOnAfterTheAnswer()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);
    showActive(window);
    // A folder with one picture in it makes the removal of A ask before deleting.
    QVERIFY(QDir().mkpath(ws.path("img/A")));
    ws.write("img/A/img1.png", "png");
    WidgetPromptHandler boxes;
    prompt::setHandler(&boxes);
    const auto restore = qScopeGuard([] { prompt::setHandler(nullptr); });
    ws.select("A#0");

    QStringList seen;
    // Runs while the box holds up the removal. A check that fails in here leaves only this
    // function, but then the list stays short and the comparison below fails too.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen << box->windowTitle() + " | " + box->text();
        // The platform's quit keys, where it has any, trigger the box's quit.
        auto* quit = box->findChild<QAction*>("quitAfterBoxAction");
        QVERIFY(quit);
        QCOMPARE(quit->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
        quit->trigger();
        // Quitting has been asked for, but box and window must both still be there: the question
        // needs its answer first.
        seen << (QApplication::activeModalWidget() == box && window.isVisible() ? "waits" : "gone");
        box->button(QMessageBox::Yes)->click();
    });
    ws.action("removeAction")->trigger();
    QCOMPARE(seen, (QStringList{"Kestrelbook | Folder img/A is not empty and contains 1 files! "
                                ".Delete folder ? ",
                                "waits"}));
    // The quit goes on from the event loop after the box is answered, so the window may need a
    // moment to close.
    QTRY_VERIFY(!window.isVisible());
    // The exit saved the tree without the note, so the removal was complete before the window
    // went.
    QVERIFY(!Workspace::read(ws.path("db.xml")).contains("name=\"A\""));
    QVERIFY(!QFileInfo::exists(ws.path("img/A")));
}

void TestMainWindow::commandsOffWithoutATree()
{
    // These need a tree to work on. The import and export commands are added for the first check
    // only, so nothing is claimed about them after the reload.
    const QStringList treeCommands{
        "saveAction",          "insertNoteAction",  "insertSubNoteAction", "insertTaskAction",
        "insertSubTaskAction", "moveLeftAction",    "moveRightAction",     "moveUpAction",
        "moveDownAction",      "copyLinkAction",    "pasteLinkAction",     "moveLinkAction",
        "removeAction",        "sortAction",        "newAction",           "renameAction",
        "findAction",          "clearSearchAction", "undoAction",          "redoAction"};
    // What remains usable without a tree, among it the ways to get one: reload and open.
    const QStringList stillThere{"reloadAction", "openAction",    "syncAction", "aboutAction",
                                 "keysAction",   "welcomeAction", "quitAction"};

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    // The markers make db.xml unreadable while the settings stay good, so the window is built in
    // full, only without a tree.
    MainWindow& window = ws.start("<task name=\"root\">\n<<<<<<< HEAD\n");
    QVERIFY(!window.taskModel()->isLoaded());
    for (const QString& name :
         treeCommands + QStringList{"importAction", "exportAction", "exportBranchAction"})
        QVERIFY2(!ws.action(name)->isEnabled(), qPrintable(name));
    for (const QString& name : stillThere)
        QVERIFY2(ws.action(name)->isEnabled(), qPrintable(name));
    QVERIFY(!window.searchField()->isEnabled());

    // Mended and read again, the tree takes commands as after a start.
    ws.write("db.xml", database);
    ws.action("reloadAction")->trigger();
    QVERIFY(window.taskModel()->isLoaded());
    for (const QString& name : treeCommands) {
        // Off even with a good tree, as there is nothing yet to save, paste, move, undo or redo.
        const bool offAtStart = name == "saveAction" || name == "pasteLinkAction" ||
                                name == "moveLinkAction" || name == "undoAction" ||
                                name == "redoAction";
        // One comparison for both groups: a command must be on exactly when it is not in the list
        // above.
        QVERIFY2(ws.action(name)->isEnabled() != offAtStart, qPrintable(name));
    }
    QVERIFY(window.searchField()->isEnabled());
}

// Size and place, the splitter, the columns and the open branches come back for the same
// workspace, and only for it; the real configuration folder is never written.
void TestMainWindow::windowStateComesBack()
{
    QVERIFY(QStandardPaths::isTestModeEnabled());
    // Test mode is switched off just long enough to ask for the real path; nothing is written
    // before it is on again.
    QStandardPaths::setTestModeEnabled(false);
    const QString userFile = windowstate::file();
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(windowstate::file() != userFile);

    WindowWorkspace ws;
    ws.options.insert("planned_time", true);
    MainWindow* window = &ws.start(database);
    showActive(*window);
    window->resize(720, 480);
    auto* splitter = qobject_cast<QSplitter*>(window->centralWidget());
    splitter->setSizes({300, 400});
    // Read back because the splitter fits the wanted sizes to the width it has; the later window
    // is compared with what was really in effect.
    const QList<int> sizes = splitter->sizes();
    window->tree()->setColumnWidth(0, 77);
    // Open, though the current item is elsewhere.
    window->tree()->expand(window->proxy()->index(2, 0));
    ws.select("b#0");
    QVERIFY(window->close());

    // The saved state is grouped by the workspace's folder, which is how two workspaces keep
    // apart.
    QVERIFY(QSettings(windowstate::file(), QSettings::IniFormat)
                .childGroups()
                .contains(windowstate::group(ws.folder)));
    QVERIFY(!QSettings(userFile, QSettings::IniFormat)
                 .childGroups()
                 .contains(windowstate::group(ws.folder)));

    ws.close();
    // Built on the same folder and files; the old window had to go first, as the workspace holds
    // one at a time.
    ws.window = std::make_unique<MainWindow>();
    window = ws.window.get();
    showActive(*window);
    QCOMPARE(window->size(), QSize(720, 480));
    QCOMPARE(qobject_cast<QSplitter*>(window->centralWidget())->sizes(), sizes);
    QCOMPARE(window->tree()->columnWidth(0), 77);
    const QModelIndex a = window->proxy()->index(2, 0);
    // Makes sure that row 2 is still the branch opened above before its state is looked at.
    QCOMPARE(a.data().toString(), QString("a"));
    QVERIFY(window->tree()->isExpanded(a));

    // Another workspace starts afresh.
    WindowWorkspace other;
    MainWindow& fresh = other.start(database);
    QCOMPARE(fresh.size(), QSize(1000, 600));
}

void TestMainWindow::titleColumnAndToolTips_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");

    QTest::newRow("short title fits") << "Short" << false;
    QTest::newRow("long title is cut") << QString(200, 'w') << true;
}

void TestMainWindow::titleColumnAndToolTips()
{
    QFETCH(QString, title);
    QFETCH(bool, cut);

    WindowWorkspace ws;
    ws.options.insert("planned_time", true);
    ws.options.insert("elapsed_time", true);
    MainWindow& window = ws.start(database);
    // Renames the last top-level note, row 3, while the other three keep their one-letter titles,
    // which always fit.
    noteWithId("A")->setName(title);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A narrow tree, where the room has to be shared.
    qobject_cast<QSplitter*>(window.centralWidget())->setSizes({260, 740});
    MyTreeView* tree = window.tree();
    tree->fitTitleColumn();

    // The titles take the room they need, but the numbers beside them stay in view whole.
    const int last = tree->header()->count() - 1;
    // Title, planned time and elapsed time; the loops below rely on there being a column after the
    // title.
    QCOMPARE(last, 2);
    for (int row = 0; row < window.proxy()->rowCount(); ++row)
        for (int column = 1; column <= last; ++column) {
            // The last column is measured from its left edge to the edge of the view, because its
            // own width could reach beyond what can be seen.
            const int shown = column < last ? tree->columnWidth(column)
                                            : tree->viewport()->width() -
                                                  tree->header()->sectionViewportPosition(column);
            QVERIFY(tree->sizeHintForIndex(window.proxy()->index(row, column)).width() <= shown);
        }
    // Nothing to scroll sideways for.
    QVERIFY(tree->header()->length() <= tree->viewport()->width());
    const QModelIndex row = window.proxy()->index(3, 0);
    QCOMPARE(tree->titleIsCut(row), cut);
    for (int other = 0; other < 3; ++other)
        QVERIFY(!tree->titleIsCut(window.proxy()->index(other, 0)));

    const QRect place = tree->visualRect(row);
    // Sent straight to the viewport, which is where a view gets its tool tip events, so no mouse
    // has to rest there.
    QHelpEvent help(QEvent::ToolTip, place.center(), tree->viewport()->mapToGlobal(place.center()));
    QApplication::sendEvent(tree->viewport(), &help);
    // A cut title is shown in full; one that fits brings no tool tip.
    QTRY_COMPARE(QToolTip::text(), cut ? title : QString());
    QToolTip::hideText();
}

void TestMainWindow::debugLinesOnlyWhenAsked()
{
    // Static because a message handler is a plain function pointer, so the lambda below cannot
    // capture anything; cleared because a static list outlives one run.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            lines << QString::fromLatin1(context.category) + ": " + text;
        });
    WindowWorkspace ws;
    MainWindow& window = ws.start(database);

    QTest::keyClicks(window.searchField(), "a");
    // Taken before the category is turned on, but verified only after the old handler is back: a
    // failure in between would leave the test's handler installed.
    const bool quietByDefault = lines.filter("inv:").isEmpty();
    QLoggingCategory::setFilterRules("kestrelbook.debug=true");
    QTest::keyClicks(window.searchField(), "b");
    // An empty rule text takes back the rule set above, so that later tests are quiet again.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    QVERIFY2(quietByDefault, qPrintable(lines.join('\n')));
    // Only the second key press was made with the category on, and it must give this line once.
    QCOMPARE(lines.filter("inv:"), QStringList{"kestrelbook: inv:proxyModel->invalidate()"});
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
