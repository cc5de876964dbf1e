/*
 * Checks the edits of a note that do more than change its text: a new title or picture target
 * renames folders and files under img, lines move, time marks and totals are worked out, and
 * pictures come in from the clipboard. openNote puts a text straight into the task "Note" and
 * loads it; a test then types or calls the editor's slots directly. It compares what the editor
 * shows, what the task stores, what lies on disk and which boxes appeared. Shown and stored text
 * are compared apart because some edits are stored at once and others are not. The clipboard and
 * the injected disk failure are shared by the whole process and must be reset.
 */
#include "filefaults.h"
#include "itemview.h"
#include "mytreeview.h"
#include "taskmodel.h"
#include "timesums.h"
#include "treebuilder.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

namespace
{

// "Note" is the one each test fills with its own text; "Other" is a second note to move to.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Note\" id=\"Note\" flags=\"5\" text=\"Note\"/>\n"
                            "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\"/>\n"
                            "</task>\n";

// Starts the window and opens "Note" with the given text.
ItemView* openNote(WindowWorkspace& ws, const QString& text)
{
    ws.start(database);
    // "Note" is current from the start; the editor shows the new text once it is loaded anew.
    // Its title is the first line, as in a stored note: loading takes no title from the text.
    ws.select("Other#0");
    TaskData* note = itemsById.value("Note");
    note->text = text;
    // The title is derived here because the text bypasses the editor. Only hashes are removed, so
    // "# Trip* plan#" gives " Trip* plan" with its leading blank and its star.
    note->name = text.section('\n', 0, 0).remove('#');
    ws.select("Note#0");
    return ws.window->editor();
}

// Needs a current note, as the current task is dereferenced without a check.
TaskData* currentNote(const WindowWorkspace& ws)
{
    return ws.window->tree()->currentTask()->data;
}

void putCursor(ItemView* editor, int block, int column)
{
    // Block and column count from 0. A column past the end of the line would carry the cursor into
    // the next one, since moving right also steps over line breaks.
    QTextCursor cursor(editor->textEdit->document()->findBlockByNumber(block));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    editor->textEdit->setTextCursor(cursor);
}

// Replaces the first line in one edit, as a paste over it would.
void setFirstLine(ItemView* editor, const QString& line)
{
    // A single insertion makes the title change once. Typed by keys, "../x" would pass through "."
    // and ".." first, and each of these would be tried as a title.
    QTextCursor cursor(editor->textEdit->document());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor->textEdit->setTextCursor(cursor);
    editor->textEdit->insertPlainText(line);
}

QStringList filesIn(const QString& folder)
{
    // A missing folder gives an empty list, just like an empty one, so callers can't tell the two
    // apart. Sorting by name lets the result be compared with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QDateTime at(const QString& text)
{
    // Text that does not fit the format exactly gives an invalid date and no error.
    return QDateTime::fromString(text, "yyyy.MM.dd hh:mm:ss");
}

} // namespace

// Qt Test runs init before each test and each data row, then the slot itself with a fresh
// workspace.
class TestNoteEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void titleMovesImageFolder();
    void titleFolderRefused_data();
    void titleFolderRefused();
    void fileFollowsEditedTarget();
    void targetOutsideImageFolder_data();
    void targetOutsideImageFolder();
    void moveLine_data();
    void moveLine();
    void timeMarks_data();
    void timeMarks();
    void marksSignalTheRow();
    void marksNeedANote();
    void readOnlyNoteStaysAsItIs();
    void totalOfAmounts_data();
    void totalOfAmounts();
    void insertImage_data();
    void insertImage();
};

void TestNoteEditing::init()
{
    // The clipboard outlives a workspace, so a picture left by one row of insertImage could
    // otherwise be pasted in the next.
    QGuiApplication::clipboard()->clear();
}

void TestNoteEditing::titleMovesImageFolder()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.write("img/Plan/img0.png", "png");
    ItemView* editor =
        openNote(ws, "Plan\n![image](Plan/img0.png)\nalso ![image](Planning/img0.png)");
    // Column 4 is the end of "Plan", so the keys extend the title.
    putCursor(editor, 0, 4);
    QTest::keyClicks(editor->textEdit, " 2"); // Plan_ on the blank, then Plan_2

    TaskData* data = currentNote(ws);
    QCOMPARE(data->name, QString("Plan 2"));
    // The folder was renamed twice, once per key, and neither "Plan" nor the intermediate "Plan_"
    // may be left behind.
    QCOMPARE(filesIn(ws.path("img")), QStringList{"Plan_2"});
    QVERIFY(QFile::exists(ws.path("img/Plan_2/img0.png")));
    // A plain replacement: a folder whose name merely begins with the old one follows too.
    QCOMPARE(data->text,
             QString("Plan 2\n![image](Plan_2/img0.png)\nalso ![image](Plan_2ning/img0.png)"));
    QCOMPARE(editor->textEdit->toPlainText(), data->text);
    // Stored and loaded again: the cursor stays, the undo history starts afresh.
    QCOMPARE(editor->textEdit->textCursor().position(), 6);
    QVERIFY(!editor->textEdit->document()->isUndoAvailable());
    QVERIFY(data->changed);
    QVERIFY(prompt.shown.isEmpty());
}

void TestNoteEditing::titleFolderRefused_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("box");

    // A box is compared as one line of kind, title and message. The message names the old folder
    // and then the wanted one, which the rows append.
    const QString refused = "critical | Error!  | Невозможно переименовать \nimg/Plan\nimg/";
    QTest::newRow("folder taken") << "Plan 2" << refused + "Plan_2";
    // This title and the two below hold path parts that would put the folder outside img or a
    // level deeper, so they are refused although nothing is in the way.
    QTest::newRow("parent folder") << ".." << refused + "..";
    QTest::newRow("outside") << "../x" << refused + "../x";
    QTest::newRow("nested") << "a/b" << refused + "a/b";
}

void TestNoteEditing::titleFolderRefused()
{
    QFETCH(QString, title);
    QFETCH(QString, box);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.write("img/Plan/img0.png", "png");
    // This folder exists in every row, but only the title "Plan 2" maps to it, as a blank becomes
    // an underscore.
    QDir().mkpath(ws.path("img/Plan_2"));
    ItemView* editor = openNote(ws, "Plan\n![image](Plan/img0.png)");
    // Listed before the edit, so that a folder moved out of img, as "../x" would ask for, shows up
    // as a difference.
    const QStringList outside = filesIn(ws.path("."));
    setFirstLine(editor, title);

    QCOMPARE(prompt.lines(), QStringList{box});
    // A refused rename leaves the old title in the task, so the title and its folder still belong
    // together.
    QCOMPARE(currentNote(ws)->name, QString("Plan"));
    QCOMPARE(filesIn(ws.path("img")), (QStringList{"Plan", "Plan_2"}));
    QCOMPARE(filesIn(ws.path("img/Plan")), QStringList{"img0.png"});
    QCOMPARE(filesIn(ws.path(".")), outside);
}

void TestNoteEditing::fileFollowsEditedTarget()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.write("img/Plan/img0.png", "png");
    ItemView* editor = openNote(ws, "Plan\n![image](Plan/img0.png)");
    // The cursor goes to column 18, between "img0" and ".png", so typed letters become part of the
    // file name.
    putCursor(editor, 1, QString("![image](Plan/img0").size());
    // Placing the cursor in a picture reference makes the editor remember its target; this is the
    // old name from which the file is renamed at the next key.
    QCOMPARE(editor->currentImageTarget, QString("Plan/img0.png"));

    QTest::keyClicks(editor->textEdit, "x");
    QCOMPARE(filesIn(ws.path("img/Plan")), QStringList{"img0x.png"});
    QTest::keyClicks(editor->textEdit, "y");
    QCOMPARE(filesIn(ws.path("img/Plan")), QStringList{"img0xy.png"});

    // Undo reports no cursor move first; the file still follows the target in the line.
    editor->textEdit->undo();
    // Qt may join both typed letters into one undo step, so the line can end up with img0.png or
    // img0x.png. The check accepts either and only rules out that nothing was undone.
    const QString line = editor->textEdit->document()->findBlockByNumber(1).text();
    QVERIFY(line.startsWith("![image](Plan/img0") && line != "![image](Plan/img0xy.png)");
    // The prefix "![image](Plan/" has 14 characters and the closing bracket is one more. For
    // "![image](Plan/img0x.png)" with its 24 characters, mid(14, 9) gives "img0x.png".
    QCOMPARE(filesIn(ws.path("img/Plan")), QStringList{line.mid(14, line.size() - 15)});
    QVERIFY(prompt.shown.isEmpty());
}

void TestNoteEditing::targetOutsideImageFolder_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("refused");

    // A new target that leaves the note's folder is refused with a box. In the last two rows it is
    // the old target that lies outside: then no box appears and no file is touched.
    QTest::newRow("edited to lead out") << "Plan/img0.png"
                                        << "../../x.png" << true;
    QTest::newRow("edited to an absolute path") << "Plan/img0.png"
                                                << "/tmp/x.png" << true;
    QTest::newRow("edited into the image folder itself") << "Plan/img0.png"
                                                         << "x.png" << true;
    QTest::newRow("old target outside") << "../outside.png"
                                        << "Plan/x.png" << false;
    // The absolute path depends on the workspace, which does not exist yet when the rows are made,
    // so a marker stands here and the test swaps it for the real path.
    QTest::newRow("old target absolute") << "OUTSIDE"
                                         << "Plan/x.png" << false;
}

void TestNoteEditing::targetOutsideImageFolder()
{
    QFETCH(QString, previous);
    QFETCH(QString, target);
    QFETCH(bool, refused);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.write("img/Plan/img0.png", "png");
    ws.write("outside.png", "private");
    if (previous == "OUTSIDE")
        previous = ws.path("outside.png");
    ItemView* editor = openNote(ws, "Plan\n![image](" + target + ")");
    // Column 10 lies just inside the target, which begins after the 9 characters of "![image](".
    putCursor(editor, 1, 10);
    // Set after the cursor is placed, because moving it makes the editor record a target of its
    // own. With both fields filled, calling onTextEdited acts as if the user had just changed one
    // target into the other.
    editor->previousImageTarget = previous;
    editor->currentImageTarget = target;
    editor->onTextEdited();

    QCOMPARE(prompt.shown.size(), refused ? 1 : 0);
    QCOMPARE(filesIn(ws.path("img/Plan")), QStringList{"img0.png"});
    // Comparing the content shows that the outer file was neither moved away nor overwritten.
    QCOMPARE(Workspace::read(ws.path("outside.png")), QByteArray("private"));
    QVERIFY(!QFile::exists(ws.path("x.png")) && !QFile::exists(ws.path("img/x.png")));
}

void TestNoteEditing::moveLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("cursorLine");

    QTest::newRow("up, middle") << "a\nb\nc" << 1 << true << "b\na\nc" << 0;
    QTest::newRow("down, middle") << "a\nb\nc" << 1 << false << "a\nc\nb" << 2;
    // At the edges the removal and the insertion do not cancel out.
    QTest::newRow("up, first: an empty line below") << "a\nb\nc" << 0 << true << "a\n\nb\nc" << 0;
    QTest::newRow("down, first: an empty line above")
        << "a\nb\nc" << 0 << false << "\nb\na\nc" << 2;
    QTest::newRow("down, last: unchanged") << "a\nb\nc" << 2 << false << "a\nb\nc" << 2;
    QTest::newRow("up, empty: another above") << "a\n\nc" << 1 << true << "a\n\n\nc" << 1;
}

void TestNoteEditing::moveLine()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(bool, up);
    QFETCH(QString, moved);
    QFETCH(int, cursorLine);

    WindowWorkspace ws;
    ItemView* editor = openNote(ws, text);
    putCursor(editor, line, 0);
    // The slots are called directly, so the result does not depend on how the key shortcuts reach
    // the window.
    if (up)
        editor->onAltUp();
    else
        editor->onAltDown();
    QCOMPARE(editor->textEdit->toPlainText(), moved);
    QCOMPARE(editor->textEdit->textCursor().blockNumber(), cursorLine);
    QCOMPARE(editor->textEdit->textCursor().positionInBlock(), 0);
}

void TestNoteEditing::timeMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("stamps"); // slot + clock, e.g. "start 10:00:00"
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("elapsed");

    const QString day = "2026.03.07 "; // a Saturday
    // A finished period of one hour, used as earlier content so that a second period has something
    // to be added to.
    const QString closedHour =
        "[start=" + day + "08:00:00 сб]  [stop =" + day + "09:00:00 сб]  ~1:00:00\n";
    // The stop's line break leaves an empty last line; a start is appended below it.
    QTest::newRow("time, nothing elapsed")
        << "T" << QStringList{"time 10:00:00"} << "T\n[time =" + day + "10:00:00 сб]  "
        << "T"
        << "";
    // 10:00:00 to 11:30:30 is 1:30:30. "SHOWN" stands for a stored text equal to the one in the
    // editor.
    QTest::newRow("start and stop")
        << "T" << QStringList{"start 10:00:00", "stop 11:30:30"}
        << "T\n[start=" + day + "10:00:00 сб]  [stop =" + day + "11:30:30 сб]  ~1:30:30\n"
        << "SHOWN"
        << "1:30:30";
    // The stop mark gives only its own period, 0:30:00, while the note's total adds the earlier
    // hour and comes to 1:30:00.
    QTest::newRow("second period")
        << "T\n" + closedHour << QStringList{"start 10:00:00", "stop 10:30:00"}
        << "T\n" + closedHour + "\n[start=" + day + "10:00:00 сб]  [stop =" + day +
               "10:30:00 сб]  ~0:30:00\n"
        << "SHOWN"
        << "1:30:00";
    // A start without a stop counts up to the present moment: from 08:00 to 10:00 makes 2:00:00,
    // both in the time mark and in the total.
    QTest::newRow("time with a start open two hours")
        << "T\n[start=" + day + "08:00:00 сб]  " << QStringList{"time 10:00:00"}
        << "T\n[start=" + day + "08:00:00 сб]  \n[time =" + day + "10:00:00 сб]~2:00:00  "
        << "T\n[start=" + day + "08:00:00 сб]  "
        << "2:00:00";
    // Without a start there is nothing to measure. The mark follows "T" on the same line with a
    // zero period, and the total stays empty.
    QTest::newRow("stop without start")
        << "T" << QStringList{"stop 10:00:00"} << "T[stop =" + day + "10:00:00 сб]  ~0:00:00\n"
        << "SHOWN"
        << "";
    // Blanks before the equals sign do not hide the stop. The period closed at 09:10, so the mark
    // made at 10:00 still shows 0:10:00.
    QTest::newRow("stop with blanks typed before =")
        << "T\n[start=" + day + "09:00:00 сб]\n[stop   =" + day + "09:10:00 сб]\n"
        << QStringList{"time 10:00:00"}
        << "T\n[start=" + day + "09:00:00 сб]\n[stop   =" + day + "09:10:00 сб]\n\n[time =" + day +
               "10:00:00 сб]~0:10:00  "
        << "T\n[start=" + day + "09:00:00 сб]\n[stop   =" + day + "09:10:00 сб]\n"
        << "0:10:00";
}

void TestNoteEditing::timeMarks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, stamps);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(QString, elapsed);

    WindowWorkspace ws;
    ItemView* editor = openNote(ws, text);
    // Kept outside the loop because the total below is worked out for the time of the last stamp.
    QDateTime now;
    for (const QString& stamp : stamps) {
        now = at("2026.03.07 " + stamp.section(' ', 1));
        ItemView::Hooks hooks = editor->hooks();
        // The clock returns a fixed copy of the time, so the marks do not depend on when or how
        // fast the test runs.
        hooks.clock = [now] { return now; };
        editor->setHooks(hooks);
        const QString slot = stamp.section(' ', 0, 0);
        if (slot == "time")
            editor->onTimerNow();
        else if (slot == "start")
            editor->onTimerStart();
        else
            editor->onTimerStop();
    }
    QCOMPARE(editor->textEdit->toPlainText(), shown);
    // A time mark is not stored; start and stop store the editor at once.
    QCOMPARE(currentNote(ws)->text, stored == "SHOWN" ? shown : stored);
    QCOMPARE(elapsedText(ws.window->tree()->currentTask(), now), elapsed);
}

void TestNoteEditing::marksSignalTheRow()
{
    WindowWorkspace ws;
    // Both options are set before openNote starts the window, as the row needs its extra columns
    // for the range checked below.
    ws.options.insert("planned_time", true);
    ws.options.insert("elapsed_time", true);
    ItemView* editor = openNote(ws, "T");
    QSignalSpy rows(editor, &ItemView::dataChanged);
    const QModelIndex row = ws.window->taskModel()->indexOfTask(ws.window->tree()->currentTask());

    editor->onTimerStart();
    QCOMPARE(rows.last().at(0).toModelIndex(), row);
    // The signal must reach from the row's own index to column 2, or the cells with the times
    // would keep their old values on screen.
    QCOMPARE(rows.last().at(1).toModelIndex(), row.siblingAtColumn(2));
    editor->onTimerStop();
    QCOMPARE(rows.last().at(0).toModelIndex(), row);
    QCOMPARE(rows.last().at(1).toModelIndex(), row.siblingAtColumn(2));
}

void TestNoteEditing::marksNeedANote()
{
    WindowWorkspace ws;
    ItemView* editor = openNote(ws, "T");
    // An invalid index takes the current note away while the window stays open; the slots must
    // cope with having no task.
    ws.window->tree()->setCurrentIndex(QModelIndex());
    const QString before = editor->textEdit->toPlainText();
    editor->onTimerNow();
    editor->onTimerStop();
    QCOMPARE(editor->textEdit->toPlainText(), before);
}

void TestNoteEditing::readOnlyNoteStaysAsItIs()
{
    WindowWorkspace ws;
    ItemView* editor = openNote(ws, "T\nsecond");
    editor->readOnlyCheck->click();
    QVERIFY(editor->textEdit->isReadOnly());
    putCursor(editor, 1, 0);
    // The commands are called directly because the buttons are disabled for such a note, so this
    // checks that the slots themselves respect the flag. With the cursor on the second line, a
    // move up would swap the two lines if it went through.
    for (void (ItemView::*command)() :
         {&ItemView::onTimerNow, &ItemView::onTimerStart, &ItemView::onTimerStop,
          &ItemView::onAltUp, &ItemView::onAltDown})
        (editor->*command)();
    QCOMPARE(editor->textEdit->toPlainText(), QString("T\nsecond"));
    QCOMPARE(currentNote(ws)->text, QString("T\nsecond"));
}

void TestNoteEditing::totalOfAmounts_data()
{
    QTest::addColumn<bool>("math");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QString>("lastLine");

    // The amounts are 12, 1 000 with a blank and a currency sign, and -2,5 with a decimal comma:
    // 12 + 1000 - 2.5 = 1009.5, written with three decimals. The older total of 10.000 is left
    // out.
    QTest::newRow("total") << true << "[=" << false << "[=1009.500]";
    QTest::newRow("math off") << false << "[=" << false << "[=";
    // The opening must stand alone on its line; text before it keeps the total from being filled
    // in.
    QTest::newRow("after other text") << true << "x[=" << false << "x[=";
    QTest::newRow("three characters") << true << "[= " << true << "[= ";
    // Only a typed "=" asks: a total deleted back to "[=" goes, and so does a pasted "[=".
    QTest::newRow("total deleted") << true << "[=" + QString(9, '\b') << false << "[=";
    QTest::newRow("pasted") << true << "[=" << true << "[=";
}

void TestNoteEditing::totalOfAmounts()
{
    QFETCH(bool, math);
    QFETCH(QString, typed);
    QFETCH(bool, atOnce);
    QFETCH(QString, lastLine);

    WindowWorkspace ws;
    // An earlier total and an amount below the new one: the whole note counts, totals not.
    ItemView* editor = openNote(ws, "List\nmilk [12]\n[=10.000]\n\nrent [1 000$]\nbread [-2,5]");
    // The switch is global, so every row sets it, on or off, and does not rely on the value left
    // by the row before.
    settings.math_enabled = math;
    putCursor(editor, 3, 0);
    // Typed keys and a single insertion reach the editor differently, which is what some rows are
    // about. A '\b' is sent as Backspace: nine of them take "1009.500]" away again and leave "[=".
    if (atOnce)
        editor->textEdit->insertPlainText(typed);
    else
        QTest::keyClicks(editor->textEdit, typed);
    QCOMPARE(editor->textEdit->textCursor().block().text(), lastLine);
}

void TestNoteEditing::insertImage_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // Besides file names this list may hold the words LINK, NOIMG or FAIL with a number, which the
    // test turns into a special state of the disk.
    QTest::addColumn<QStringList>("present"); // files below img before the insertion
    QTest::addColumn<QString>("clipText");
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QStringList>("after"); // files in the note's folder after it

    const QString ref = "\n![image](Trip_plan/img0.png)\n";
    QTest::newRow("first image makes the folder")
        << "Trip plan"
        << "" << QStringList{} << "" << true << "" << ref << QStringList{"img0.png"};
    // Hashes and stars are dropped from the folder's name and blanks become underscores, so the
    // blank after the first hash gives the leading underscore.
    QTest::newRow("blanks, stars and hashes") << "# Trip* plan#"
                                              << "" << QStringList{} << "" << true << ""
                                              << "\n![image](_Trip_plan/img0.png)\n"
                                              << QStringList{"img0.png"};
    // The lowest free number is taken: 0 and 2 are in use, so the new picture becomes img1.png.
    QTest::newRow("gap filled first")
        << "Plan"
        << "\n![image](Plan/img0.png)" << QStringList{"Plan/img0.png", "Plan/img2.png"} << ""
        << true << ""
        << "\n![image](Plan/img1.png)\n"
        << QStringList{"img0.png", "img1.png", "img2.png"};
    QTest::newRow("text, then the reference") << "Trip plan"
                                              << "\nbody " << QStringList{} << "look:" << true << ""
                                              << "look:" + ref << QStringList{"img0.png"};
    // The button takes text only along with a picture; text alone inserts nothing and shows no
    // box.
    QTest::newRow("text only") << "Trip plan"
                               << "" << QStringList{} << "look:" << false << ""
                               << "" << QStringList{};
    // The folder exists but the note's text has no reference into it, so it counts as another
    // note's and is left alone. In the row with the gap such a reference makes the folder the
    // note's own.
    QTest::newRow("folder of another note")
        << "Trip plan"
        << "" << QStringList{"Trip_plan/img0.png"} << "" << true
        << "critical | Error | Невозможно вставить изображение\nДиректория изображений "
           "img/Trip_plan \n уже существует для другой заметки с таким же именем.\n"
           "Переименуйте заголовок любой из двух заметок"
        << "" << QStringList{"img0.png"};
    QTest::newRow("title leading out")
        << "../x"
        << "" << QStringList{} << "" << true << "critical | Error!  | Cannot create dir img/../x"
        << "" << QStringList{};
    QTest::newRow("title of two levels")
        << "a/b"
        << "" << QStringList{} << "" << true << "critical | Error!  | Cannot create dir img/a/b"
        << "" << QStringList{};
#ifdef Q_OS_UNIX
    // The text refers to the folder, so it would pass as the note's own; it is refused because it
    // is a link that leads out of img.
    QTest::newRow("folder is a link elsewhere")
        << "Trip plan"
        << "\n![image](Trip_plan/img0.png)" << QStringList{"LINK"} << "" << true
        << "critical | Error!  | Cannot create dir img/Trip_plan"
        << "" << QStringList{};
#endif
    // A disk failing at the first write, or after the rename (at the folder sync).
    for (const int step : {1, 6})
        QTest::newRow(qPrintable(QString("disk fails at step %1").arg(step)))
            << "Trip plan"
            << "" << QStringList{QString("FAIL%1").arg(step)} << "" << true
            << "critical | Error !  | Error writing image img/Trip_plan/img0.png"
            << "" << QStringList{};
    QTest::newRow("no image folder") << "Trip plan"
                                     << "" << QStringList{"NOIMG"} << "" << true
                                     << "critical | Error!  | Cannot create dir img/Trip_plan"
                                     << "" << QStringList{};
}

void TestNoteEditing::insertImage()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, present);
    QFETCH(QString, clipText);
    QFETCH(bool, image);
    QFETCH(QString, box);
    QFETCH(QString, inserted);
    QFETCH(QStringList, after);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    // Stays 0 in rows without a FAIL entry, which means that no step fails.
    int failStep = 0;
    for (const QString& file : present) {
        if (file == "LINK") {
            QDir().mkpath(ws.path("elsewhere"));
            QDir().mkpath(ws.path("img"));
            // A relative link is resolved from the folder it lies in, so "../elsewhere" names the
            // folder next to img.
            QVERIFY(QFile::link("../elsewhere", ws.path("img/Trip_plan")));
        } else if (file.startsWith("FAIL")) {
            failStep = file.mid(4).toInt();
        } else if (file != "NOIMG") {
            ws.write("img/" + file, "png");
        }
    }
    ItemView* editor = openNote(ws, title + text);
    // Removed only once the window is open, so the folder vanishes under a running editor.
    if (present == QStringList{"NOIMG"})
        QDir(ws.path("img")).removeRecursively();
    // Taken after all preparations, so the comparison at the end sees only what the insertion
    // itself did beside img.
    const QStringList outside = filesIn(ws.path("."));
    editor->textEdit->moveCursor(QTextCursor::End);

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Created without a parent and never deleted here, because setMimeData hands ownership to the
    // clipboard.
    auto* mime = new QMimeData;
    if (!clipText.isEmpty())
        mime->setText(clipText);
    if (image)
        mime->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(mime);
    // Armed just before the click and switched off right after it, so the count covers the steps
    // of the insertion alone and no later file access fails.
    filefaults::failNthStep(failStep);
    editor->putImageButton->click();
    filefaults::failNthStep(0);

    QCOMPARE(prompt.lines(), box.isEmpty() ? QStringList{} : QStringList{box});
    QCOMPARE(editor->textEdit->toPlainText(), title + text + inserted);
    // Stored at once.
    if (!inserted.isEmpty())
        QCOMPARE(currentNote(ws)->text, title + text + inserted);
    // The folder is worked out from the title as the editor does it. Where it does not exist the
    // listing is empty, which is what the refused rows expect.
    const QString folder = ws.path("img/" + folderName(currentNote(ws)->name));
    QCOMPARE(filesIn(folder), after);
    if (!inserted.isEmpty()) {
        // Cuts the target out of the reference: from "\n![image](Trip_plan/img0.png)\n" the part
        // after "](" and before the next ")" is "Trip_plan/img0.png".
        const QString target = inserted.section("](", 1).section(')', 0, 0);
        // The picture is read back from disk, so this fails if the file is missing, is no valid
        // image or has other dimensions than 4 by 3.
        QCOMPARE(QImage(ws.path("img/" + target)).size(), picture.size());
    }
    QCOMPARE(filesIn(ws.path(".")), outside);
}

QTEST_MAIN(TestNoteEditing)
#include "tst_noteediting.moc"
