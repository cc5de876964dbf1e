// Damaged, merged or hostile files given to the real start-up: each gives its message or a tree,
// never a crash or a wait, and nothing outside the workspace is touched.

#include "inputlimits.h"
#include "mainwindow.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "windowfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <tinyxml2.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{

// The bytes of a literal that holds NUL bytes, without its terminating one.
template <std::size_t N> QByteArray literal(const char (&bytes)[N])
{
    // The length is passed because a QByteArray made from the pointer alone would end at the first
    // NUL: the UTF-16 rows would shrink to a byte or a few.
    return QByteArray(bytes, N - 1);
}

// The expected box as one line in the form of ScriptedPrompt::lines(): icon, title and text joined
// by " | ". The error number comes from tinyxml2's own enum, so the expectation follows the
// library the test is built with.
QString xmlError(tinyxml2::XMLError error)
{
    return "critical | Error in XML | Error tinyxml2::XMLError=" + QString::number(int(error)) +
           "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml";
}

// Both limits are filled in from the program's constants, so raising maxTreeItems or maxTreeDepth
// needs no change here. The rows that must stay inside or go beyond them do depend on their
// values, though.
QString tooLarge()
{
    return QString("critical | Error in XML | The links in db.xml multiply beyond what can be "
                   "shown: the tree would hold more than %1 items or go more than %2 levels "
                   "deep. Nothing was loaded, and the file was left as it is.")
        .arg(maxTreeItems)
        .arg(maxTreeDepth);
}

// The count includes the item it starts from, and the root is no note, so one is taken off. An
// empty tree gives 0, which is what a failed read must leave behind.
qint64 itemsBelow(const Task* item)
{
    return subtreeItems(item, std::numeric_limits<qint64>::max()) - 1;
}

// The root is not counted in levels: nested(97) is 98 elements deep, the most the parser takes,
// and holds 97 notes.
QByteArray nested(int levels)
{
    QByteArray xml = "<task name=\"root\">";
    for (int i = 0; i < levels; ++i)
        xml += "<task name=\"n" + QByteArray::number(i) + "\">";
    // As many closing tags as opening ones: the document is well formed at any depth, so depth
    // alone can make its read fail.
    for (int i = 0; i < levels; ++i)
        xml += "</task>";
    return xml + "</task>\n";
}

// Two notes on each level, each linking both notes of the level below: the links double the
// tree with every level, some two billion items for 30 levels, in a file of a few kilobytes.
QByteArray doublingLinks(int levels, bool deepestFirst)
{
    // The notes are collected as whole elements, all direct children of the root, so that their
    // order can be turned round without breaking the XML. The elements themselves stay shallow;
    // only the links make depth.
    QList<QByteArray> elements;
    for (int level = 0; level < levels; ++level)
        for (const char* side : {"a", "b"}) {
            QByteArray e = "<task name=\"" + QByteArray(side) + QByteArray::number(level) +
                           "\" id=\"" + side + QByteArray::number(level) + "\" flags=\"5\">";
            // The last level gets no links, which ends the chain. With 30 levels, a28 and b28 link
            // to a29 and b29, and those two link to nothing.
            if (level + 1 < levels)
                e += "<link with=\"a" + QByteArray::number(level + 1) + "\"/><link with=\"b" +
                     QByteArray::number(level + 1) + "\"/>";
            elements.append(e + "</task>\n");
        }
    // In the order built, each link points to a note further down the file; reversed, it points to
    // one already read. Both orders must come to the same refusal.
    if (deepestFirst)
        std::reverse(elements.begin(), elements.end());
    return "<task name=\"root\">\n" + elements.join() + "</task>\n";
}

// One note with many children, linked by many notes: no link below another, but every link
// copies the whole note, which the file holds once.
QByteArray oneNoteLinkedOften(int children, int holders)
{
    // With 2500 children and 2000 holders the file has 1 + 2500 + 2000 = 4501 notes, but each link
    // stands for 2501 items, so the clones alone come to 5,002,000. This shows that the bound must
    // count copies, not notes or link depth.
    QByteArray xml = "<task name=\"root\">\n<task name=\"t\" id=\"t\" flags=\"5\">\n";
    for (int i = 0; i < children; ++i)
        xml += "<task name=\"c\" id=\"c" + QByteArray::number(i) + "\" flags=\"5\"/>\n";
    xml += "</task>\n";
    for (int i = 0; i < holders; ++i)
        xml += "<task name=\"h\" id=\"h" + QByteArray::number(i) +
               "\" flags=\"5\"><link with=\"t\"/></task>\n";
    return xml + "</task>\n";
}

QByteArray duplicateIds(int count)
{
    // Every note shares one id, so with count notes there are count - 1 duplicates: the first one
    // is still unique when it is read.
    QByteArray xml = "<task name=\"root\">\n";
    for (int i = 0; i < count; ++i)
        xml += "<task name=\"n\" id=\"same\" flags=\"5\"/>\n";
    return xml + "</task>\n";
}

QStringList duplicateBoxes(int count, const QString& database)
{
    // Three duplicates get a box of their own and one last box sums up the rest. For 2000 notes
    // there are 1999 duplicates, so that box speaks of 2000 - 1 - 3 = 1996. The count must be
    // above 4 for this form to make sense.
    QStringList boxes(3, "critical | Error in XML | duplicate ID:same");
    boxes << QString("critical | Error in XML | %1 more duplicate IDs in %2 (listed in the debug "
                     "output). Every note was read; a link to such an ID shows the last note "
                     "that has it.")
                 .arg(count - 1 - 3)
                 .arg(database);
    return boxes;
}

// A small database with what merges and editors leave: a declaration, comments, links.
const QByteArray sample = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!-- kept by hand -->\n"
                          "<task name=\"root\">\n"
                          "    <task name=\"A &amp; B\" id=\"a\" flags=\"5\" text=\"one\ntwo\">\n"
                          "        <task name=\"Child\" id=\"c\" flags=\"5\"/>\n"
                          "        <link with=\"g\"/>\n"
                          "    </task>\n"
                          "    <!-- between -->\n"
                          "    <task name=\"G\" id=\"g\" flags=\"85\" time=\"2.5\"/>\n"
                          "</task>\n"
                          "<!-- end -->\n";

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of its
// _data partner. Each call, and each cut in everyCut(), starts the program in a workspace of its
// own, so no row depends on another.
class TestHostileFiles : public QObject
{
    Q_OBJECT
private slots:
    void database_data();
    void database();
    void everyCut();
    void linksMultiplyFast();
    void treeDocument_data();
    void treeDocument();
    void notRegularFiles_data();
    void notRegularFiles();
};

// Each row is the content of db.xml, the boxes the start must show in their order, and the number
// of items below the root. An items value of 0 or more also says that the tree counts as loaded.
void TestHostileFiles::database_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("boxes");
    // -1: the read fails and the tree stays empty.
    QTest::addColumn<int>("items");

    const QByteArray root = "<task name=\"root\">\n";
    QTest::newRow("conflict markers")
        << root + "<<<<<<< HEAD\n<task name=\"x\" id=\"x\"/>\n=======\n"
                  "<task name=\"y\" id=\"y\"/>\n>>>>>>> theirs\n</task>\n"
        << QStringList{"critical | Error in XML | Line 2 of db.xml starts with a merge conflict "
                       "marker: a merge by lines left both sides in the file, and nothing was "
                       "loaded.\nMend the conflict by looking for '<<<<<<< HEAD' in the XML, "
                       "then reload."}
        << -1;
    // tinyxml2 reads at most 98 levels of elements, the root included.
    QTest::newRow("97 levels") << nested(97) << QStringList() << 97;
    // Beyond the parser's depth the whole read fails; the tree is not cut off at the deepest level
    // that fits.
    QTest::newRow("200 levels") << nested(200)
                                << QStringList{xmlError(tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)}
                                << -1;
    // tinyxml2 works on NUL-terminated text, so for it the value ends without a closing quote,
    // hence the attribute error and not the general one.
    QTest::newRow("NUL in a value")
        << root + literal("<task name=\"a\0b\" id=\"a\"/>\n</task>\n")
        << QStringList{xmlError(tinyxml2::XML_ERROR_PARSING_ATTRIBUTE)} << -1;
    // What stands before the NUL is a complete, empty tree. Reading only that far would look like
    // success and drop the rest, so a parse error is demanded.
    QTest::newRow("NUL after the root") << root + literal("</task>\n\0<task name=\"x\"/>")
                                        << QStringList{xmlError(tinyxml2::XML_ERROR_PARSING)} << -1;
    // Bytes that are not UTF-8 do not stop the read: no box is expected, and the note counts as an
    // item.
    QTest::newRow("invalid UTF-8")
        << root + "<task name=\"\xff\xfe\xc0\x80\" id=\"\xed\xa0\x80\"/>\n</task>\n"
        << QStringList() << 1;
    // The last \0 written out is the second byte of the UTF-16 ">"; literal() takes off only the
    // one the compiler adds after it.
    QTest::newRow("UTF-16 with BOM") << literal("\xff\xfe<\0t\0a\0s\0k\0/\0>\0")
                                     << QStringList{xmlError(tinyxml2::XML_ERROR_PARSING)} << -1;
    QTest::newRow("UTF-16 without BOM") << literal("<\0t\0a\0s\0k\0/\0>\0")
                                        << QStringList{xmlError(tinyxml2::XML_ERROR_PARSING)} << -1;
    // 50 << 20 is 52,428,800 bytes in a single value. The bounds concern items and depth, so this
    // is one ordinary note.
    QTest::newRow("50 MB attribute") << root + "<task name=\"big\" id=\"b\" text=\"" +
                                            QByteArray(50 << 20, 'x') + "\"/>\n</task>\n"
                                     << QStringList() << 1;
    // A repeated id costs a message, not the note: all 2000 are in the tree.
    QTest::newRow("2000 duplicate ids")
        << duplicateIds(2000) << duplicateBoxes(2000, "db.xml") << 2000;
    // A link to its own ancestor, to itself and to an unknown id are passed over.
    QTest::newRow("links to ancestors and unknown ids")
        << root + "<task name=\"a\" id=\"a\"><task name=\"b\" id=\"b\"><link with=\"a\"/>"
                  "<link with=\"b\"/><link with=\"nowhere\"/><link with=\"\"/></task>"
                  "</task>\n<link with=\"root\"/></task>\n"
        << QStringList() << 2;
    // Ids and titles that would leave the workspace if they were used as paths unchanged;
    // database() looks for the files they name. Six notes give six items: the link to ".." adds
    // none.
    QTest::newRow("paths as ids and titles")
        << root + "<task name=\"..\" id=\"..\"/><task name=\"../../kbk-hostile-escape\" "
                  "id=\"../kbk-hostile-escape\"/><task name=\"/\" id=\"/\"/>"
                  "<task name=\"\\\" id=\"..\\..\\kbk-hostile-escape\"/>"
                  "<task name=\"/tmp/kbk-hostile-abs\" id=\"/tmp/kbk-hostile-abs\"/>"
                  "<task name=\"C:\\kbk-hostile-abs\" id=\"C:\\kbk-hostile-abs\"/>"
                  "<link with=\"..\"/></task>\n"
        << QStringList() << 6;
    QTest::newRow("links doubling 30 levels")
        << doublingLinks(30, false) << QStringList{tooLarge()} << -1;
    QTest::newRow("links doubling 30 levels, deepest first")
        << doublingLinks(30, true) << QStringList{tooLarge()} << -1;
    QTest::newRow("one note linked by 2000 notes")
        << oneNoteLinkedOften(2500, 2000) << QStringList{tooLarge()} << -1;
    // Within the bound: the notes of level k, at the top and under the clones above them, hold
    // 2^(12 - k) - 1 items each; 2 * (2^13 - 14) below the root in all.
    QTest::newRow("links doubling 12 levels")
        << doublingLinks(12, false) << QStringList() << 2 * ((1 << 13) - 14);
}

// Takes one row through a whole session: start on the bytes, compare boxes and tree, close, then
// look at what is on the disk.
void TestHostileFiles::database()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, boxes);
    QFETCH(int, items);

    QTemporaryDir outside;
    const QString outsideBefore = QDir(outside.path()).entryList(QDir::NoDotAndDotDot).join(',');
    {
        // The inner block ends the prompt, the window and the workspace before the checks after
        // it, so those also cover what happens while they are torn down.
        WindowWorkspace ws;
        ScriptedPrompt prompt;
        MainWindow& window = ws.start(bytes);
        // The whole list is compared, so a missing box, an extra one and a wrong order all fail.
        QCOMPARE(prompt.lines(), boxes);
        QCOMPARE(window.taskModel()->isLoaded(), items >= 0);
        // The -1 of a failed read becomes 0 here: the tree must be empty, not half filled.
        QCOMPARE(itemsBelow(window.rootTask()), qint64(qMax(items, 0)));
        const QStringList before = QDir(ws.path(".")).entryList(QDir::NoDotAndDotDot);
        ws.close();
        // Closing must add no box to those of the start.
        QCOMPARE(prompt.shown.size(), boxes.size());
        // Compared after the exit sequence, since an empty tree saved on the way out would wipe
        // the notes that the user still has to mend.
        if (items < 0)
            QCOMPARE(Workspace::read(ws.path("db.xml")), bytes);
        // The exit sequence writes the backup file beside the others, and nothing else.
        QStringList after = QDir(ws.path(".")).entryList(QDir::NoDotAndDotDot);
        after.removeAll("temp.xml");
        QCOMPARE(after, before);
        // One step up and two steps up, as in the ids and titles of the row with paths.
        QVERIFY(!QFileInfo::exists(ws.path("../kbk-hostile-escape")));
        QVERIFY(!QFileInfo::exists(ws.path("../../kbk-hostile-escape")));
    }
    QVERIFY(!QFileInfo::exists("/tmp/kbk-hostile-abs"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot).join(','), outsideBefore);
}

// Cut at every byte, the sample either reads whole or fails with the parse message; no cut may
// read as a smaller tree, and a failed read leaves the file as it was.
void TestHostileFiles::everyCut()
{
    // The uncut sample gives the number each later load is measured against. Its block ends this
    // first session before the loop opens others.
    qint64 whole = 0;
    {
        WindowWorkspace ws;
        ScriptedPrompt prompt;
        whole = itemsBelow(ws.start(sample).rootTask());
        // "A & B", its child, the clone of G that the link makes, and G itself.
        QCOMPARE(whole, 4);
        QVERIFY(prompt.shown.isEmpty());
    }
    // Starts with an empty file, which has to fail like any other cut, and stops one byte short of
    // the whole sample, read above.
    for (int cut = 0; cut < sample.size(); ++cut) {
        const QByteArray bytes = sample.left(cut);
        WindowWorkspace ws;
        ScriptedPrompt prompt;
        MainWindow& window = ws.start(bytes);
        const QString where = QString("cut at %1 of %2").arg(cut).arg(sample.size());
        // A cut behind the root's closing tag can still load, as all the notes are there by then.
        // Which cuts do is left open; what counts is that a load is silent and has all four items.
        if (window.taskModel()->isLoaded()) {
            QVERIFY2(prompt.shown.isEmpty(), qPrintable(where));
            QVERIFY2(itemsBelow(window.rootTask()) == whole, qPrintable(where));
            continue;
        }
        QVERIFY2(prompt.shown.size() == 1, qPrintable(where));
        QVERIFY2(prompt.shown.first().title == "Error in XML", qPrintable(where));
        // Only the beginning is compared, because the error number depends on where the cut falls.
        QVERIFY2(prompt.shown.first().text.startsWith("Error tinyxml2::XMLError="),
                 qPrintable(where));
        QCOMPARE(itemsBelow(window.rootTask()), 0);
        // Closed first, so that the comparison below also covers what the exit does to the file.
        ws.close();
        QVERIFY2(Workspace::read(ws.path("db.xml")) == bytes, qPrintable(where));
    }
}

// The refusal comes from counting before copying, so it is quick whatever the machine; the
// window stays usable and a good database can be read afterwards.
void TestHostileFiles::linksMultiplyFast()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    QElapsedTimer clock;
    // Started before the window is built, so the time includes reading the file. It is only
    // logged: with no limit asserted, a slow machine cannot fail the test.
    clock.start();
    MainWindow& window = ws.start(doublingLinks(30, false));
    qDebug() << "refused in" << clock.elapsed() << "ms";
    QCOMPARE(prompt.lines(), QStringList{tooLarge()});
    QVERIFY(!window.taskModel()->isLoaded());

    // The same window goes on: the file is replaced under it and read again, which shows that the
    // refusal left nothing behind that blocks a later load.
    ws.write("db.xml", sample);
    window.onReload();
    QVERIFY(window.taskModel()->isLoaded());
    QCOMPARE(itemsBelow(window.rootTask()), 4);
}

void TestHostileFiles::treeDocument_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("status");

    // Shared by the rows in which no usable database name can be found, whatever the reason. The
    // blanks belong to the box's title and text, which are compared to the letter.
    const QString noDatabase =
        "critical | Error !  |  Not found.\n Check 'database' in settings.json";
    // Three valid paths, so that a row using them fails or passes by what is added to them. The
    // text is 65 bytes long, and the positions in the last two rows count on that.
    const QByteArray paths = R"("database": "db.xml", "img_dir": "img", "sync_script": "sync.bat")";
    // The database is only one of many wrong values here, yet its box is the only one: the start
    // stops there.
    QTest::newRow("every key of a wrong type")
        << QByteArray(R"({"current": {"database": 1, "img_dir": [], "sync_script": {},
            "start_id": 2, "changed_id": [1], "watch_period": "10", "auto_save_period": true,
            "auto_sync_period": null, "planned_time": 1, "elapsed_time": "true"}})")
        << QStringList{noDatabase} << 3;
    // With the paths in order, options of a wrong type neither stop the start nor show a box.
    QTest::newRow("options of a wrong type")
        << "{\"current\": {" + paths +
               R"(, "start_id": 2, "changed_id": [1], "watch_period": "10",
            "auto_save_period": true, "planned_time": 1, "elapsed_time": "true"}})"
        << QStringList() << 0;
    // Numbers far outside the range of an int. treeDocument() checks that watch_period still ends
    // up between 0 and 10.
    QTest::newRow("huge numbers") << "{\"current\": {" + paths +
                                         R"(, "watch_period": 1e308, "auto_save_period": -1e308,
            "auto_sync_period": 123456789012345678901234567890}})"
                                  << QStringList() << 0;
    QTest::newRow("byte order mark")
        << "\xef\xbb\xbf{\"current\": {" + paths + "}}" << QStringList() << 0;
    // Valid JSON with the right keys one level too deep: it is treated as a document without a
    // database, not as a syntax error.
    QTest::newRow("array at the top")
        << "[{\"current\": {" + paths + "}}]" << QStringList{noDatabase} << 3;
    QTest::newRow("current not an object")
        << QByteArray(R"({"current": "db.xml"})") << QStringList{noDatabase} << 3;
    // 13 bytes open the two objects, 65 are the paths and 7 lead to the value, so the brackets
    // begin at 85. Position 1108 is just after the 1023rd bracket, which with the two objects
    // makes 1025 levels, one more than the 1024 Qt's JSON parser accepts.
    QTest::newRow("deep nesting")
        << "{\"current\": {" + paths + ", \"x\": " + QByteArray(5000, '[') + QByteArray(5000, ']') +
               "}}"
        << QStringList{"critical | Error   | Error in settings.json at position 1108\n"
                       "too deeply nested document"}
        << 999;
    // The document is complete after 13 + 65 + 2 = 80 bytes, so the position reported is that of
    // the first NUL. It is not blank space to the parser but garbage.
    QTest::newRow("NUL bytes")
        << "{\"current\": {" + paths + "}}" + literal("\0\0garbage")
        << QStringList{"critical | Error   | Error in settings.json at position 80\n"
                       "garbage at the end of the document"}
        << 999;
}

void TestHostileFiles::treeDocument()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, boxes);
    QFETCH(int, status);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    // Comes before the row's document: it puts down a full set of files, settings.json included,
    // of which the next line replaces just that one.
    ws.writeFiles(sample);
    ws.write("settings.json", document);
    {
        MainWindow window;
        QCOMPARE(prompt.lines(), boxes);
        QCOMPARE(settings.load_status, status);
        QCOMPARE(window.taskModel()->isLoaded(), status == 0);
        // Holds for every row, the failed starts included, so a wrong type or a huge number cannot
        // leave an absurd interval.
        QVERIFY(settings.watch_period >= 0 && settings.watch_period <= 10);
    }
    // A document that could not be used must still be there byte for byte, for the user to mend.
    if (status != 0)
        QCOMPARE(Workspace::read(ws.path("settings.json")), document);
    QCOMPARE(Workspace::read(ws.path("db.xml")).isEmpty(), false);
}

// Each row names the file to replace, whether a pipe or a folder takes its place, the single box
// expected and the load status. An empty box text means that no box may appear.
void TestHostileFiles::notRegularFiles_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("status");

    const QString folder = "is a folder";
    const QString pipe = "is not a regular file (a pipe, a device or a socket)";
    QTest::newRow("database folder")
        << "db.xml" << false
        << "critical | Error !  | db.xml " + folder +
               "; the database must be a file.\n Check 'database' in settings.json"
        << 3;
    QTest::newRow("script folder")
        << "sync.bat" << false
        << "critical | Error !  | sync.bat " + folder +
               "; the script must be a file.\n Check 'sync_script' in settings.json"
        << 6;
    QTest::newRow("document folder") << "settings.json" << false
                                     << "critical | Error. cannot open  | settings.json " + folder +
                                            "; the tree document must be a file."
                                     << 2;
#ifdef Q_OS_UNIX
    // The pipes are made with mkfifo(), so these rows exist on Unix alone; elsewhere the file
    // would be removed and nothing put in its place.
    QTest::newRow("database pipe")
        << "db.xml" << true
        << "critical | Error !  | db.xml " + pipe +
               "; the database must be a file.\n Check 'database' in settings.json"
        << 3;
    QTest::newRow("script pipe")
        << "sync.bat" << true
        << "critical | Error !  | sync.bat " + pipe +
               "; the script must be a file.\n Check 'sync_script' in settings.json"
        << 6;
    QTest::newRow("document pipe") << "settings.json" << true
                                   << "critical | Error. cannot open  | settings.json " + pipe +
                                          "; the tree document must be a file."
                                   << 2;
    // The one row without a box: the start gives up on this file silently, with a status of its
    // own.
    QTest::newRow("last-document pipe") << "kbk.ini" << true << QString() << int(Settings::NotRead);
#endif
}

// Refused at once: a pipe would otherwise hold the start until something wrote into it.
void TestHostileFiles::notRegularFiles()
{
    QFETCH(QString, which);
    QFETCH(bool, pipe);
    QFETCH(QString, box);
    QFETCH(int, status);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(sample);
    // Verified, because it proves that writeFiles() made a file of that name; a misspelt row would
    // otherwise test a file the program does not look for.
    QVERIFY(QFile::remove(ws.path(which)));
#ifdef Q_OS_UNIX
    if (pipe)
        QCOMPARE(mkfifo(QFile::encodeName(ws.path(which)).constData(), 0600), 0);
#endif
    if (!pipe)
        QVERIFY(QDir().mkdir(ws.path(which)));
    {
        MainWindow window;
        // An empty text has to become an empty list: a list holding one empty string would stand
        // for one box.
        QCOMPARE(prompt.lines(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(settings.load_status, status);
        QVERIFY(!window.taskModel()->isLoaded());
    }
    // Looked at after the window is gone: neither start nor exit may have put a regular file in
    // the place of the folder or pipe.
    QCOMPARE(QFileInfo(ws.path(which)).isFile(), false);
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
