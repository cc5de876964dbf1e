/*
 * Drives a whole main window the way a user does, through key presses, focus and actions, and
 * checks what search leaves on screen. Each test starts its own WindowWorkspace from an XML tree
 * written in the test, types into a search or find field, and compares the current item, the
 * selection and the marks. Steps build on each other within a test: F3 goes on from wherever the
 * last key left the cursor, so neither keys nor checks can be reordered. Items are named by id and
 * place, such as Shared#1 for the second place of the note Shared.
 */
#include "findbar.h"
#include "itemview.h"
#include "proxymodel.h"
#include "taskmodel.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

namespace
{

// What the editor shows of a step: the item current, where the selection starts, and what it
// selects.
QString stepShown(const WindowWorkspace& ws)
{
    // Positions count characters of the document as shown, not of the stored text. In "Plan", a
    // line break, "may report here", the word "may" starts at 5, since the title takes 0 to 3 and
    // the break is 4.
    const QTextCursor cursor = ws.window->editor()->textEdit->textCursor();
    return QString("%1 %2 %3")
        .arg(ws.currentId())
        .arg(cursor.selectionStart())
        .arg(cursor.selectedText());
}

// Sends the key to the widget that has the focus at that moment, not to a fixed field, so a step
// that moved the focus would show up in the next one. A name without a branch here fails the test.
void pressKey(const QString& key)
{
    QWidget* focus = QApplication::focusWidget();
    if (key == "Enter")
        QTest::keyClick(focus, Qt::Key_Return);
    else if (key == "Shift+Enter")
        QTest::keyClick(focus, Qt::Key_Return, Qt::ShiftModifier);
    else if (key == "F3")
        QTest::keyClick(focus, Qt::Key_F3);
    else if (key == "Shift+F3")
        QTest::keyClick(focus, Qt::Key_F3, Qt::ShiftModifier);
    else
        QFAIL(qPrintable("no key " + key));
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot with a twin ending in
// _data once for each row of that twin.
class TestWindowSearch : public QObject
{
    Q_OBJECT
private slots:
    void foundNotesShowTheirMatches();
    void searchWithinABranch_data();
    void searchWithinABranch();
    void findAndReplaceInTheNote();
};

// A plain note, one in Markdown below a note that does not match, one in HTML; the notes that
// hold both words and not the excluded one are found, their words marked without an edit, and
// Enter and F3 go through the marks from note to note, Shift back.
void TestWindowSearch::foundNotesShowTheirMatches()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start(
        "<task name=\"root\">\n"
        "    <task name=\"Plan\" id=\"Plan\" flags=\"5\" "
        "text=\"Plan&#10;may report here&#10;and another REPORT\"/>\n"
        "    <task name=\"Draft\" id=\"Draft\" flags=\"5\" "
        "text=\"Draft&#10;may report draft\"/>\n"
        "    <task name=\"Group\" id=\"Group\" flags=\"5\" text=\"Group\">\n"
        "        <task name=\"Later\" view=\"md\" id=\"Later\" flags=\"5\" "
        "text=\"Later&#10;&#10;the **report** in May\"/>\n"
        "    </task>\n"
        "    <task name=\"Other\" id=\"Other\" flags=\"5\" "
        "text=\"Other&#10;report only\"/>\n"
        "    <task name=\"Html\" view=\"html\" id=\"Html\" flags=\"5\" "
        "text=\"&lt;p&gt;Html&lt;/p&gt;&lt;p&gt;may &lt;b&gt;report&lt;/b&gt;&lt;/p&gt;\"/>\n"
        "</task>\n");
    showActive(window);
    QTextBrowser* text = window.editor()->textEdit;
    QLineEdit* field = window.searchField();
    field->setFocus();

    QTest::keyClicks(field, "may report -draft");
    // Group does not hold the words itself; it stays because Later below it does. Draft falls to
    // "-draft", and Other lacks "may".
    QCOMPARE(topTitles(*window.proxy()), (QStringList{"Plan", "Group", "Html"}));
    // Counts the notes that match, Plan, Later and Html, and not the rows kept to show the way to
    // them.
    QCOMPARE(window.statusBar()->currentMessage(), QString("3 notes match"));

    // Later is shown as rendered Markdown: the blank line becomes one paragraph break and the
    // asterisks vanish, so "the report in May" starts at 6, "report" at 10 and "May" at 20. After
    // the last mark in Html the next F3 wraps to the first in Plan, and Shift+F3 from there wraps
    // back.
    const QList<std::pair<QString, QString>> steps{
        {"Enter", "Plan#0 5 may"},        {"Enter", "Plan#0 9 report"},
        {"F3", "Plan#0 33 REPORT"},       {"F3", "Later#0 10 report"},
        {"F3", "Later#0 20 May"},         {"F3", "Html#0 5 may"},
        {"F3", "Html#0 9 report"},        {"F3", "Plan#0 5 may"},
        {"Shift+F3", "Html#0 9 report"},  {"Shift+Enter", "Html#0 5 may"},
        {"Shift+Enter", "Later#0 20 May"}};
    for (const auto& [key, shown] : steps) {
        pressKey(key);
        QCOMPARE(stepShown(ws), shown);
        // The cursor moves in the editor while the keyboard stays with the search field, so the
        // next key is again a search key.
        QCOMPARE(QApplication::focusWidget(), field);
        // Marked in the view, not in the text: nothing to undo, nothing to save.
        const TaskData* note = window.tree()->currentTask()->data;
        // Plan has three marks, one "may" and "report" in two spellings; Later and Html have two
        // each. The check polls, so the marks may arrive after the cursor has moved.
        QTRY_COMPARE(text->extraSelections().size(), note->id == "Plan" ? 3 : 2);
        QVERIFY(!text->document()->isUndoAvailable());
        QVERIFY(!text->document()->isModified());
        QVERIFY2(!note->changed, qPrintable(key + " " + shown));
    }

    // A found note opened from the tree shows its first match; the marks go with the search.
    ws.select("Plan#0");
    // The last step left the current item in Later, so this selection is a real change of note.
    QCOMPARE(stepShown(ws), QString("Plan#0 5 may"));
    ws.action("clearSearchAction")->trigger();
    QTRY_COMPARE(text->extraSelections().size(), 0);
}

void TestWindowSearch::searchWithinABranch_data()
{
    // The names given to addColumn must equal the variable names in the QFETCH lines of
    // searchWithinABranch, and so must the types.
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QStringList>("tops");
    QTest::addColumn<QString>("status");
    // The items F3 goes to, from the search field, one after another.
    QTest::addColumn<QStringList>("visited");

    // Work holds Shared and Other. The third F3 comes back to the first, which shows that the
    // steps wrap inside the branch and never reach Home.
    QTest::newRow("the branch holding a note's first place")
        << "Work#0" << QStringList{"Work"} << "2 notes match in the branch “Work”"
        << QStringList{"Shared#0", "Other#0", "Shared#0"};
    // Here Shared is reached through its link, so the place visited is Shared#1, although the note
    // is the same one as in the row above.
    QTest::newRow("the branch holding its second place")
        << "Home#0" << QStringList{"Home"} << "2 notes match in the branch “Home”"
        << QStringList{"Secret#0", "Shared#1", "Secret#0"};
    // With a single match F3 stays where it is. Work is still the top title, as the parent of the
    // branch searched.
    QTest::newRow("a branch of one note")
        << "Other#0" << QStringList{"Work"} << "1 note matches in the branch “Other”"
        << QStringList{"Other#0", "Other#0"};
    // Three notes match but F3 makes four stops, because Shared is visited at both of its places.
    QTest::newRow("the whole tree") << "" << QStringList{"Work", "Home"} << "3 notes match"
                                    << QStringList{"Shared#0", "Other#0", "Secret#0", "Shared#1"};
}

void TestWindowSearch::searchWithinABranch()
{
    QFETCH(QString, branch);
    QFETCH(QStringList, tops);
    QFETCH(QString, status);
    QFETCH(QStringList, visited);

    WindowWorkspace ws;
    MainWindow& window = ws.start("<task name=\"root\">\n"
                                  "    <task name=\"Work\" id=\"Work\" flags=\"5\">\n"
                                  "        <task name=\"Report\" id=\"Report\" flags=\"5\">\n"
                                  "            <task name=\"Shared\" id=\"Shared\" flags=\"5\" "
                                  "text=\"Shared&#10;needle\"/>\n"
                                  "        </task>\n"
                                  "        <task name=\"Other\" id=\"Other\" flags=\"5\" "
                                  "text=\"Other&#10;needle too\"/>\n"
                                  "    </task>\n"
                                  "    <task name=\"Home\" id=\"Home\" flags=\"5\">\n"
                                  "        <task name=\"Secret\" id=\"Secret\" flags=\"5\" "
                                  "text=\"Secret&#10;needle\"/>\n"
                                  "        <link with=\"Shared\"/>\n"
                                  "    </task>\n"
                                  "</task>\n");
    showActive(window);
    QAction* toggle = ws.action("searchBranchAction");
    QLineEdit* field = window.searchField();
    // Only rows that name a branch switch the toggle on; the others search with it as the window
    // starts.
    if (!branch.isEmpty()) {
        ws.select(branch);
        // The shortcut goes to the tree after the item is selected, since the selected item
        // becomes the branch. It also has to move the focus to the search field.
        QTest::keyClick(window.tree(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(toggle->isChecked());
        QCOMPARE(QApplication::focusWidget(), field);
    }
    field->setFocus();

    QTest::keyClicks(field, "needle");
    QCOMPARE(topTitles(*window.proxy()), tops);
    QCOMPARE(window.statusBar()->currentMessage(), status);
    for (const QString& id : visited) {
        QTest::keyClick(field, Qt::Key_F3);
        QCOMPARE(ws.currentId(), id);
    }

    // Off again, the same text searches the whole tree.
    toggle->setChecked(false);
    // Nothing is typed in between: switching the toggle alone must run the search again.
    QCOMPARE(topTitles(*window.proxy()), (QStringList{"Work", "Home"}));
    QCOMPARE(window.statusBar()->currentMessage(), QString("3 notes match"));
}

// Ctrl+F in the text finds in the note; Ctrl+H replaces, all of the matches as one undo step.
void TestWindowSearch::findAndReplaceInTheNote()
{
    WindowWorkspace ws;
    MainWindow& window = ws.start("<task name=\"root\">\n"
                                  "    <task name=\"Note\" id=\"Note\" flags=\"5\" "
                                  "text=\"Note&#10;an apple and an Apple&#10;apple pie\"/>\n"
                                  "</task>\n");
    showActive(window);
    ws.select("Note#0");
    QTextBrowser* text = window.editor()->textEdit;
    auto* bar = window.findChild<FindBar*>();
    QVERIFY(bar);
    text->setFocus();

    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(!bar->isHidden());
    QCOMPARE(QApplication::focusWidget(), bar->findField);
    QTest::keyClicks(bar->findField, "apple");
    // The first match is selected while typing, before Return is pressed. The title and its break
    // take 0 to 4 and "an " takes 5 to 7, so "apple" starts at 8.
    QCOMPARE(stepShown(ws), QString("Note#0 8 apple"));
    // Case does not count: "Apple" at 21 is marked along with the two in lower case at 8 and 27.
    QCOMPARE(text->extraSelections().size(), 3);
    QTest::keyClick(bar->findField, Qt::Key_Return);
    QCOMPARE(stepShown(ws), QString("Note#0 21 Apple"));
    QTest::keyClick(bar->findField, Qt::Key_F3);
    QCOMPARE(stepShown(ws), QString("Note#0 27 apple"));
    // Past the last match the first comes again.
    QTest::keyClick(bar->findField, Qt::Key_F3);
    QCOMPARE(stepShown(ws), QString("Note#0 8 apple"));
    QTest::keyClick(bar->findField, Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QCOMPARE(QApplication::focusWidget(), text);
    QCOMPARE(text->extraSelections().size(), 0);

    // One replaced where the selection is a match, then the rest at once.
    QTest::keyClick(text, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(bar->replaceField->isVisible());
    // The bar was closed by Escape, and the search word is there again without typing.
    QCOMPARE(bar->findField->text(), QString("apple"));
    bar->replaceField->setFocus();
    QTest::keyClicks(bar->replaceField, "pear");
    QTest::keyClick(bar->replaceField, Qt::Key_Return);
    // The match selected at 8 is replaced and the next one selected in the same step. "pear" is
    // one letter shorter than "apple", so "Apple" moves from 21 to 20.
    QCOMPARE(text->toPlainText(), QString("Note\nan pear and an Apple\napple pie"));
    QCOMPARE(stepShown(ws), QString("Note#0 20 Apple"));
    const QString afterOne = text->toPlainText();
    bar->replaceAllButton->click();
    // The replacement goes in as typed; the capital of "Apple" is not carried over.
    QCOMPARE(text->toPlainText(), QString("Note\nan pear and an pear\npear pie"));
    QCOMPARE(bar->stateLabel->text(), QString("Replaced: 2"));
    // One undo must bring back both matches changed by the button, and the second the single one
    // before it.
    text->undo();
    QCOMPARE(text->toPlainText(), afterOne);
    text->undo();
    QCOMPARE(text->toPlainText(), QString("Note\nan apple and an Apple\napple pie"));
}

// The tests need widgets, so the main function made here sets up a QApplication. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWindowSearch)
#include "tst_windowsearch.moc"
