/*
 * Checks how TaskModel reads a task tree from XML and writes it back, mostly by feeding bytes in
 * and comparing the bytes that come out. A table row supplies a file; a Database writes it to
 * db.xml, reads it into a root Task, and the test then looks at the tree, the gathered report and
 * the text saved to out.xml. Note data lives in TaskData, which may be shown by several Task
 * items: one place is written as a full element, the others as links. The table itemsById and the
 * settings are global, so they outlive a single Database. Every row runs between init and cleanup,
 * which supply a fresh workspace and scripted prompts.
 */
#include "taskmodel.h"
#include "testsupport.h"
#include "treelistener.h"
#include "treesnapshot.h"

#include <QSignalSpy>

#include <tinyxml2.h>

#include <memory>

namespace
{

// The fields of a note as the reader should fill them.
struct Note {
    // Qt builds a metatype's value empty before filling it, and the constructor below would
    // otherwise suppress this one.
    Note() = default;
    // The order puts the fields rows vary most first, so {"A", "A"} is enough for a note with
    // ordinary flags, no time, no cost and empty strings.
    Note(const QString& name, const QString& id, int flags = 0x05, double time = 0, int cost = 0,
         const QString& view = {}, const QString& text = {})
        : name(name), id(id), flags(flags), time(time), cost(cost), view(view), text(text)
    {
    }
    QString name;
    QString id;
    // The same value the reader is expected to give a note whose element has no flags attribute.
    int flags = 0x05;
    double time = 0;
    int cost = 0;
    QString view;
    QString text;
};

// A root and its model, as the main window holds them.
class Database
{
public:
    // The root starts with the name "root", which is what the writer prints for a tree that was
    // never read. A successful read replaces it with the name in the file.
    Database() : root(new Task("root", 0, 0)), model(new TaskModel(root)) {}
    ~Database()
    {
        // The model was built on the root, so it goes first and is never left holding a deleted
        // tree.
        delete model;
        delete root;
    }
    // Both pointers are owned and deleted above; a copy would delete them a second time.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Writes the bytes to the database file and reads it; false on success. The messages of
    // every read gather in the report, and the last read's outcome stays in lastRead.
    bool read(const QByteArray& bytes)
    {
        // Opened without the Text flag, so the bytes reach the disk unchanged on each platform.
        // The carriage return rows depend on that. The relative path lands in the row's workspace
        // folder.
        QFile file("db.xml");
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write db.xml");
        // Closing flushes what is still buffered; the reader opens the same path by itself right
        // after.
        file.close();
        settings.database = "db.xml";
        lastRead = model->readXml(settings.database, &report);
        // TreeRead converts to true on success, so the sense is turned round here: tests say
        // QVERIFY(!db.read(...)) for a file that should load, but QVERIFY(!model->readXml(...))
        // for one that should fail.
        return !lastRead;
    }

    QByteArray written()
    {
        // A failed write gives a text that no expected file equals, so the failure appears in the
        // caller's comparison instead of passing as an empty file.
        if (!model->writeXml("out.xml"))
            return "(not written)";
        return Workspace::read("out.xml");
    }

    // Raw and owned by this class. Tests edit the tree through this pointer directly as well as
    // through the model.
    Task* root;
    TaskModel* model;
    Report report;
    TreeRead lastRead;
};

// "A#0(B#0,C#0)": the item ids below an item, with the title where it differs from the id.
QString outline(const Task* item)
{
    // Walks depth first in the order of the children, calling itself for each item that has some.
    // A note "first" with the id "d" gives d#0'first', and a clone is told from the first item by
    // its number, as in D#1.
    QStringList parts;
    for (const Task* c : item->children) {
        QString part = c->id();
        if (c->data->name != c->data->id)
            part += "'" + c->data->name + "'";
        if (!c->children.isEmpty())
            part += "(" + outline(c) + ")";
        parts << part;
    }
    return parts.join(',');
}

// The lines of an indented raw string, less the first line's indentation, each ended by a
// line feed.
QByteArray lines(const char* text)
{
    // The string starts with a line feed right after the opening quote and ends with the blanks
    // before the closing one, so the split has a first and a last part that are not content. At
    // least one line must remain between them.
    QList<QByteArray> all = QByteArray(text).split('\n');
    all.removeFirst(); // the line of the opening quote
    all.removeLast();  // the indentation of the closing quote
    // The indentation is what trimming takes off the first line: twelve blanks before <task give
    // 12. Trimming works at both ends, so that first line must have no trailing blanks. A line
    // shorter than the indentation, such as a blank one, becomes an empty line.
    const qsizetype indent = all.first().size() - all.first().trimmed().size();
    QByteArray result;
    for (const QByteArray& line : all)
        result += line.mid(indent) + '\n';
    return result;
}

QByteArray inRoot(const QByteArray& element)
{
    // This is the writer's own layout: the root with a name alone, children indented by four
    // blanks, a line feed at the end. A row can therefore be compared with the output byte for
    // byte.
    return "<task name=\"root\">\n    " + element + "\n</task>\n";
}

// One line per message: kind, title and text, so that a failure shows the whole difference.
QString xmlError(int number)
{
    // The number is tinyxml2's XMLError value. The text must match the reader's message exactly,
    // down to the two blanks before the marker.
    return "critical | Error in XML | Error tinyxml2::XMLError=" + QString::number(number) +
           "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml";
}

} // namespace

// Makes Note usable as a test data column. The macro specialises a Qt template in the global
// namespace, so it has to stand outside the unnamed one.
Q_DECLARE_METATYPE(Note)

class TestXmlDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not once per test function, so files left by one
    // row are not there for the next.
    void init()
    {
        workspace = std::make_unique<Workspace>();
        prompts = std::make_unique<ScriptedPrompt>();
    }
    void cleanup()
    {
        // The lines are copied out before the prompts are destroyed, and the comparison waits
        // until both objects are gone: a failing QCOMPARE returns at once and would skip the
        // teardown below it.
        const QStringList shown = prompts->lines();
        prompts.reset();
        workspace.reset();
        // The reader and the writer show no box themselves: the caller shows the report.
        QCOMPARE(shown, QStringList());
    }

    void attributes_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<Note>("note");
        QTest::addColumn<QByteArray>("written"); // empty: as read
        // Leaving out the last argument says that the element must come back exactly as it was
        // given.
        const auto row = [](const char* name, const char* element, const Note& note,
                            const char* written = "") {
            QTest::newRow(name) << QByteArray(element) << note << QByteArray(written);
        };

        // The attributes stand in the order the writer uses: time, name, view, id, flags, cost,
        // text. With that order the row can be compared as read, and the shuffled row below must
        // come out in it too.
        const char* all =
            R"(<task time="1.5" name="N" view="md" id="n1" flags="45" cost="7" text="t"/>)";
        // The file says flags="45" and the note holds 0x45, which is 69 in decimal: the attribute
        // is hexadecimal without a prefix.
        const Note n{"N", "n1", 0x45, 1.5, 7, "md", "t"};
        row("plain note", R"(<task name="A" id="A" flags="5"/>)", {"A", "A"});
        row("every attribute", all, n);
        row("any order, unknown dropped",
            R"(<task text="t" colour="red" cost="7" flags="45" id="n1" view="md" name="N" )"
            R"(time="1.5"/>)",
            n, all);
        row("time 2.5", R"(<task time="2.5" name="A" id="A" flags="5"/>)", {"A", "A", 5, 2.5});
        // Reading keeps 123.4, but writing uses two significant digits and so gives 1.2e+02. The
        // loss comes with the first save; the second pass reads 120 and prints the same text
        // again.
        row("time 123.4", R"(<task time="123.4" name="A" id="A" flags="5"/>)", {"A", "A", 5, 123.4},
            R"(<task time="1.2e+02" name="A" id="A" flags="5"/>)");
        row("time 1.2e+02", R"(<task time="1.2e+02" name="A" id="A" flags="5"/>)",
            {"A", "A", 5, 120});
        // Two significant digits turn 12.25 into 12, whereas 2.5 above fits and stays whole.
        row("time 12.25", R"(<task time="12.25" name="A" id="A" flags="5"/>)", {"A", "A", 5, 12.25},
            R"(<task time="12" name="A" id="A" flags="5"/>)");
        // Numbers that cannot be read become 0 without a message, and the writer leaves out a time
        // or cost of 0, so both attributes vanish from the file.
        row("time and cost unreadable", R"(<task time="abc" name="A" id="A" flags="5" cost="x"/>)",
            {"A", "A"}, R"(<task name="A" id="A" flags="5"/>)");
        row("flags 85", R"(<task name="A" id="A" flags="85"/>)", {"A", "A", 0x85});
        // Only the low eight bits are kept: 0x1a5 is 1 1010 0101 in binary and becomes 0xa5.
        row("flags 1a5", R"(<task name="A" id="A" flags="1a5"/>)", {"A", "A", 0xa5},
            R"(<task name="A" id="A" flags="a5"/>)");
        // Upper case digits are read, and lower case ones are written.
        row("flags FF", R"(<task name="A" id="A" flags="FF"/>)", {"A", "A", 0xff},
            R"(<task name="A" id="A" flags="ff"/>)");
        // Text that is no hexadecimal number gives 0, which differs from a missing attribute: that
        // one gives 5.
        row("flags not hex", R"(<task name="A" id="A" flags="zz"/>)", {"A", "A", 0},
            R"(<task name="A" id="A" flags="0"/>)");
        // Nine hexadecimal digits need 36 bits. The conversion fails and gives 0, not the ff that
        // cutting down to the low byte would leave.
        row("flags too big", R"(<task name="A" id="A" flags="fffffffff"/>)", {"A", "A", 0},
            R"(<task name="A" id="A" flags="0"/>)");
        row("flags absent", R"(<task name="A" id="A"/>)", {"A", "A", 5},
            R"(<task name="A" id="A" flags="5"/>)");
        // A note without an id takes its name as the id, blanks included. An empty id attribute,
        // in the next row, is treated alike.
        row("id absent", R"(<task name="A b" flags="5"/>)", {"A b", "A b"},
            R"(<task name="A b" id="A b" flags="5"/>)");
        row("id empty", R"(<task name="A" id="" flags="5"/>)", {"A", "A"},
            R"(<task name="A" id="A" flags="5"/>)");
        // Holds all five characters that XML has named references for. The text contains a closing
        // tag, which must stay a plain value and not end the element.
        row("escapes",
            R"(<task name="say &quot;hi&quot; &amp; &lt;b&gt; &apos;x&apos;" id="e" flags="5" )"
            R"(text="&lt;/task&gt;"/>)",
            {R"(say "hi" & <b> 'x')", "e", 5, 0, 0, "", "</task>"});
        // XML line end rules make one line feed of CR LF and of a lone CR, so "a\r\nb\rc" is read
        // as three lines. The writer puts the line feed into the attribute as it is, not as a
        // character reference.
        row("carriage returns", "<task name=\"A\" id=\"A\" flags=\"5\" text=\"a\r\nb\rc\"/>",
            {"A", "A", 5, 0, 0, "", "a\nb\nc"},
            "<task name=\"A\" id=\"A\" flags=\"5\" text=\"a\nb\nc\"/>");
        // Letters outside ASCII are written as UTF-8 bytes, not as numeric references.
        row("UTF-8", R"(<task name="Задача №1" id="z" flags="5"/>)", {"Задача №1", "z"});
    }
    void attributes()
    {
        QFETCH(QByteArray, element);
        QFETCH(Note, note);
        QFETCH(QByteArray, written);
        // Both passes are held to this one text: the first must produce it, and the second must
        // read and reproduce it.
        const QByteArray expected = inRoot(written.isEmpty() ? element : written);

        {
            // The block ends the life of the first tree before the globals are reset and a second
            // tree is built.
            Database db;
            QVERIFY(!db.read(inRoot(element)));
            QCOMPARE(db.root->childCount(), 1);
            const TaskData* read = db.root->child(0)->data;
            QCOMPARE(read->name, note.name);
            QCOMPARE(read->id, note.id);
            // Both sides of QCOMPARE need one type, and the column's flags are an int.
            QCOMPARE(int(read->flags), note.flags);
            QCOMPARE(read->time, note.time);
            QCOMPARE(read->cost, note.cost);
            QCOMPARE(read->view, note.view);
            QCOMPARE(read->text, note.text);
            QCOMPARE(db.written(), expected);
            QCOMPARE(reportLines(db.report), QStringList());
        }
        resetTaskGlobals();
        Database again; // what was written reads back to itself
        QVERIFY(!again.read(expected));
        QCOMPARE(again.written(), expected);
        QCOMPARE(reportLines(again.report), QStringList());
    }

    // The writer's exact bytes, against a file kept beside the tests.
    void golden()
    {
        const QByteArray golden = Workspace::read(KBK_TEST_DATA "/alpha_delta_gamma.xml");
        // An unreadable or missing file would give empty bytes; stopping here makes that plain
        // before any comparison.
        QVERIFY(!golden.isEmpty());

        Database db;
        // One prototype is refilled for the three notes. Delta gets default fields again, while
        // Gamma changes only its name, id and flags.
        TaskData prototype;
        prototype.name = "Alpha";
        prototype.id = "Alpha";
        prototype.time = 1.5;
        prototype.view = "md";
        prototype.flags = 0x85;
        prototype.cost = 3;
        prototype.text = "Alpha\nSee \"Delta\" & <Gamma>";
        TaskData* alpha = db.root->addNoteUnderAllItems(prototype, unheard());
        prototype = TaskData();
        prototype.name = "Delta";
        prototype.id = "Delta";
        TaskData* delta = alpha->items.first()->addNoteUnderAllItems(prototype, unheard());
        prototype.name = "Gamma";
        prototype.id = "Gamma";
        prototype.flags = 0x04;
        TaskData* gamma = db.root->addNoteUnderAllItems(prototype, unheard());
        // Places the existing Delta below Gamma as well. The note then has two items, so the file
        // holds one full element below Alpha and a link below Gamma.
        QVERIFY(gamma->items.first()->addChild(delta, -1, unheard()));

        workspace->write("out.xml", QByteArray(4096, 'x')); // a longer old file goes entirely
        QCOMPARE(db.written(), golden);

        resetTaskGlobals();
        Database again;
        // Connected before the read so that nothing it sends is missed. Exactly one signal
        // carrying false is expected: a tree just read has nothing to save.
        QSignalSpy saveChanged(again.model, &TaskModel::saveChanged);
        QVERIFY(!again.read(golden));
        QVERIFY(again.model->isLoaded());
        QCOMPARE(saveChanged.size(), 1);
        QCOMPARE(saveChanged.first().first().toBool(), false);
        // The read hands back the stamp of the very file it read.
        QCOMPARE(again.lastRead.stamp, stampOf("db.xml"));
        QCOMPARE(outline(again.root), "Alpha#0(Delta#0),Gamma#0(Delta#1)");
        // Sorted because the order of the table's keys is not part of what is tested. Delta
        // appears once although two items show it, since the table is keyed by note id.
        QStringList ids = itemsById.keys();
        ids.sort();
        QCOMPARE(ids, QStringList({"Alpha", "Delta", "Gamma"}));
        // Filling notes from a file must not count as editing them.
        QVERIFY(!again.root->anyChanged());
        QCOMPARE(reportLines(again.report), QStringList());
        QCOMPARE(again.written(), golden);
    }

    void treeShapes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QByteArray>("written"); // empty: as read
        // The outline gives the expected items with their numbers, and the messages are the
        // report's lines; an empty list asks for a silent load.
        const auto row = [](const char* name, const QByteArray& file, const char* outline,
                            const QStringList& messages, const QByteArray& written = {}) {
            QTest::newRow(name) << file << QString(outline) << messages << written;
        };

        row("only the root", "<task name=\"R\"/>\n", "", {});
        // The declaration, the document type, the comments and the unknown <!x> are accepted but
        // not kept, so saving drops them.
        row("markup without content around and inside the root",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE task>\n<!-- c -->\n<task name=\"R\"><!x>"
            "<task name=\"A\" id=\"A\" flags=\"5\"/></task>\n<!-- after -->\n",
            "A#0", {}, "<task name=\"R\">\n    <task name=\"A\" id=\"A\" flags=\"5\"/>\n</task>\n");
        // Neither the root's tag name nor its extra attributes matter: <notes x="1"> loads and is
        // saved as a plain task element. The child's missing id and flags are filled in on the
        // way.
        row("root of another name", lines(R"(
            <notes name="R" x="1">
                <task name="A"/>
            </notes>
            )"),
            "A#0", {}, lines(R"(
            <task name="R">
                <task name="A" id="A" flags="5"/>
            </task>
            )"));
        // Each link makes another item of D with its own item of E below it, hence E#1 and E#2. In
        // the file E stands only inside D's full element.
        row("note with two clones", lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5">
                    <task name="D" id="D" flags="5">
                        <task name="E" id="E" flags="5"/>
                    </task>
                </task>
                <task name="B" id="B" flags="5">
                    <link with="D"/>
                </task>
                <task name="C" id="C" flags="5">
                    <link with="D"/>
                </task>
            </task>
            )"),
            "A#0(D#0(E#0)),B#0(D#1(E#1)),C#0(D#2(E#2))", {});
        // The link to X comes before X itself, so links can be resolved only once the tasks are
        // known. That also puts Y ahead of the linked X, and the saved file keeps this new order.
        row("links come after tasks", lines(R"(
            <task name="root">
                <task name="P" id="P" flags="5">
                    <link with="X"/>
                    <task name="Y" id="Y" flags="5"/>
                </task>
                <task name="X" id="X" flags="5"/>
            </task>
            )"),
            "P#0(Y#0,X#1),X#0", {}, lines(R"(
            <task name="root">
                <task name="P" id="P" flags="5">
                    <task name="Y" id="Y" flags="5"/>
                    <link with="X"/>
                </task>
                <task name="X" id="X" flags="5"/>
            </task>
            )"));
        // The link below A first makes P#1, which has no children yet. P's own link must then put
        // Q under both items of P: Q#1 below P#0 and Q#2 below P#1.
        row("clone made before its own links", lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5">
                    <link with="P"/>
                </task>
                <task name="P" id="P" flags="5">
                    <link with="Q"/>
                </task>
                <task name="Q" id="Q" flags="5"/>
            </task>
            )"),
            "A#0(P#1(Q#2)),P#0(Q#1),Q#0", {});
        // A link that would put a note below itself is dropped silently. A to A goes, and so does
        // C to A. A to B is taken first, so B to A would close a circle and goes too, and the save
        // no longer contains it.
        row("links in cycles", lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5">
                    <link with="A"/>
                    <link with="B"/>
                    <task name="C" id="C" flags="5">
                        <link with="A"/>
                    </task>
                </task>
                <task name="B" id="B" flags="5">
                    <link with="A"/>
                </task>
            </task>
            )"),
            "A#0(C#0,B#1),B#0", {}, lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5">
                    <task name="C" id="C" flags="5"/>
                    <link with="B"/>
                </task>
                <task name="B" id="B" flags="5"/>
            </task>
            )"));
        // A parent holds a given note once, so the second link to A adds nothing. A link to an id
        // that no note has is skipped without a message, and both are missing after a save.
        row("link twice in one parent, link to nothing", lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5"/>
                <task name="B" id="B" flags="5">
                    <link with="A"/>
                    <link with="A"/>
                    <link with="nobody"/>
                </task>
            </task>
            )"),
            "A#0,B#0(A#1)", {}, lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5"/>
                <task name="B" id="B" flags="5">
                    <link with="A"/>
                </task>
            </task>
            )"));
        // The table keeps the later note: links to the id, and the links read for either
        // element, go to it.
        row("duplicate ids", lines(R"(
            <task name="root">
                <task name="first" id="d" flags="5">
                    <link with="X"/>
                </task>
                <task name="second" id="d" flags="5"/>
                <task name="X" id="X" flags="5"/>
                <task name="L" id="L" flags="5">
                    <link with="d"/>
                </task>
            </task>
            )"),
            "d#0'first',d#0'second'(X#1),X#0,L#0(d#1'second'(X#2))",
            {"critical | Error in XML | duplicate ID:d"}, lines(R"(
            <task name="root">
                <task name="first" id="d" flags="5"/>
                <task name="second" id="d" flags="5">
                    <link with="X"/>
                </task>
                <task name="X" id="X" flags="5"/>
                <task name="L" id="L" flags="5">
                    <link with="d"/>
                </task>
            </task>
            )"));
        // The ids past the first few are only counted, after the messages that name one each.
        row("more duplicate ids than get a message each", lines(R"(
            <task name="root">
                <task name="a" id="same" flags="5"/>
                <task name="b" id="same" flags="5"/>
                <task name="c" id="same" flags="5"/>
                <task name="d" id="same" flags="5"/>
                <task name="e" id="same" flags="5"/>
            </task>
            )"),
            "same#0'a',same#0'b',same#0'c',same#0'd',same#0'e'",
            {"critical | Error in XML | duplicate ID:same",
             "critical | Error in XML | duplicate ID:same",
             "critical | Error in XML | duplicate ID:same",
             "critical | Error in XML | 1 more duplicate IDs in db.xml (listed in the debug "
             "output). Every note was read; a link to such an ID shows the last note that has "
             "it."});
        // Quotes, comments and tags overlap here: "/>" inside a value must not end the element,
        // and the tags in the comments must not open or close one. Single quoted values are saved
        // in double quotes, so the double quote inside x>" turns into &quot;.
        row("around the root element", "\xef\xbb\xbf" + lines(R"(
            <?xml version="1.0" encoding="UTF-8"?>
            <!-- <task name="hidden"/> -->
            <task name='R/>'>
                <!-- </task> -->
                <task name="a/>b" id="a" flags="5" text="'/>"/>
                <task name='x>"' id="x" flags="5"/>
            </task>
            <!-- end -->

            )"),
            "a#0'a/>b',x#0'x>\"'", {}, lines(R"(
            <task name="R/&gt;">
                <task name="a/&gt;b" id="a" flags="5" text="&apos;/&gt;"/>
                <task name="x&gt;&quot;" id="x" flags="5"/>
            </task>
            )"));
    }
    // Loads each shape once and compares tree, messages and saved bytes in turn.
    void treeShapes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, outline);
        QFETCH(QStringList, messages);
        QFETCH(QByteArray, written);

        Database db;
        QVERIFY(!db.read(file));
        QVERIFY(db.model->isLoaded());
        // The fetched variable hides the function of the same name, so the function is called with
        // its global qualifier.
        QCOMPARE(::outline(db.root), outline);
        QCOMPARE(::reportLines(db.report), messages);
        QCOMPARE(db.written(), written.isEmpty() ? file : written);
    }

    void rejectedFiles_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file at all
        QTest::addColumn<int>("error");
        // The enumeration value is stored as an int, the type of the column and of the number in
        // the message.
        const auto row = [](const char* name, const QByteArray& file, tinyxml2::XMLError error) {
            QTest::newRow(name) << file << int(error);
        };
        using namespace tinyxml2;

        // A null array stands for no file at all; the literal "" in the next row is empty but not
        // null, and gives a file of zero bytes. The two have different errors.
        row("missing", QByteArray(), XML_ERROR_FILE_NOT_FOUND);
        row("empty", "", XML_ERROR_EMPTY_DOCUMENT);
        // A declaration alone leaves the document without a root element. It is reported as a
        // parsing error, not as an empty document, and so is a lone comment.
        row("cut after the declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
            XML_ERROR_PARSING);
        row("only a comment", "<!-- nothing -->\n", XML_ERROR_PARSING);
        row("cut inside the root", "<task name=\"r\">\n    <task name=\"a\"/>\n",
            XML_ERROR_PARSING);
        // The root is complete before the stray end tag. Taking only the first element would load
        // "a" and lose "b" at the next save, so what follows the root must be refused.
        row("stray end tag", R"(<task name="r"><task name="a"/></task></task><task name="b"/>)",
            XML_ERROR_PARSING);
        row("stray end tag after a declared root",
            "<?xml version=\"1.0\"?>\n<task name=\"r\">\n    <task name=\"a\"/>\n</task>\n"
            "</task>\n",
            XML_ERROR_PARSING);
        // Both elements are well formed, yet a tree has one root; loading the first alone would
        // silently drop the other.
        row("two top-level elements", "<task name=\"r\"/>\n<task name=\"s\"/>\n",
            XML_ERROR_PARSING);
        // The unknown markup is harmless by itself, as a loading row of treeShapes shows. The
        // refusal has to come from the extra end tag behind it.
        row("stray end tag after unknown markup",
            R"(<task name="r"><!x><!x><task name="a"/></task></task><task name="b"/>)",
            XML_ERROR_PARSING);
        // Counting tags by their text would find two opened, one of them in the comment, and two
        // closed, and would call the file balanced. The tag in the comment must not count.
        row("stray end tag after a comment holding a tag",
            R"(<task name="r"><!-- <task> --><task name="a"/></task></task><task name="b"/>)",
            XML_ERROR_PARSING);
        // The section holds what looks like an element, but it is character data outside the root.
        row("CDATA after the root", "<task name=\"r\"/>\n<![CDATA[<task name=\"b\"/>]]>\n",
            XML_ERROR_PARSING);
        // No further "<" ends this text, so tinyxml2 itself reports a text error. In the next two
        // rows a comment ends the text, and the refusal is a plain parsing error.
        row("text after the root", "<task name=\"r\"/>\nrest\n", XML_ERROR_PARSING_TEXT);
        // A character reference that stands for nothing ends the text's value early.
        row("text after the root behind an empty reference",
            "<task name=\"r\"/>\n&#;rest<!-- c -->\n", XML_ERROR_PARSING);
        // The value stops at the reference and leaves only white space, though "more" follows in
        // the file. Judging by the value alone would let that text through.
        row("text after the root behind a reference to zero",
            "<task name=\"r\"/>\n  &#0;more<!-- c -->\n", XML_ERROR_PARSING);
        // Large enough to be read past every buffer on the way.
        const QByteArray large =
            "<task name=\"r\">" + QByteArray("<task name=\"a\"/>").repeated(40000) + "</task>";
        // The root holds 40000 elements of 16 bytes, about 640000 bytes, before the stray tag is
        // reached.
        row("stray end tag after a large root", large + "</task><task name=\"b\"/>",
            XML_ERROR_PARSING);
        // The first > ends the unknown markup, </task> then closes the root, and the rest is text
        // with no "<" to end it. The bytes 0xff occur nowhere in valid UTF-8.
        row("found by fuzzing",
            "<task name=\"r\"><! id=\"task></task>&#;# cost=\"ame=\"b\"/>" +
                QByteArray(12, '\xff') + "/t",
            XML_ERROR_PARSING_TEXT);
    }
    // A whole large file must arrive, not just a first part of it. The lines have the writer's own
    // form, so the output can be compared with the input directly.
    void largeFileReadToItsEnd()
    {
        Database db;
        QByteArray file = "<task name=\"root\">\n";
        const int count = 40000;
        for (int i = 0; i < count; ++i)
            file += "    <task name=\"note " + QByteArray::number(i) + "\" id=\"n" +
                    QByteArray::number(i) + "\" flags=\"5\"/>\n";
        file += "</task>\n";
        // Guards the test itself: the lines come to about two million bytes, and the file must
        // stay above 1 << 20 for the test to mean anything.
        QVERIFY(file.size() > 1 << 20);
        QVERIFY(!db.read(file));
        QVERIFY(db.model->isLoaded());
        QCOMPARE(db.root->childCount(), count);
        QCOMPARE(db.root->children.last()->data->name, "note 39999");
        QCOMPARE(db.model->toXml(), file);
    }
    void rejectedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, error);

        Database db;
        // A good read comes first, so that the model is loaded and the root is named "old". Only
        // then can the test tell that the failed read clears the loaded state and leaves the name
        // alone.
        QVERIFY(!db.read("<task name=\"old\">\n    <task name=\"A\"/>\n</task>\n"));
        QVERIFY(db.model->isLoaded());
        // The tree is emptied by hand, and the note has to leave the global table with its last
        // item. Whatever is found there after the failed read would come from that read.
        QVERIFY(db.root->removeChildAt(0, unheard()));
        QVERIFY(itemsById.isEmpty());
        // Connected after the good read and the removal, so that only signals of the failing read
        // are counted.
        QSignalSpy saveChanged(db.model, &TaskModel::saveChanged);

        if (file.isNull()) {
            // Nothing was written under this name, which makes the file missing. The model is
            // called directly, since Database::read would create its file first.
            settings.database = "missing.xml";
            QVERIFY(!db.model->readXml(settings.database, &db.report));
        } else {
            QVERIFY(db.read(file));
        }
        QVERIFY(!db.model->isLoaded());
        // The report gathers messages over both reads, so one line also shows that the earlier
        // good read said nothing.
        QCOMPARE(reportLines(db.report), QStringList{xmlError(error)});
        QCOMPARE(db.root->childCount(), 0);
        QVERIFY(itemsById.isEmpty());
        QCOMPARE(db.root->data->name, "old");
        QCOMPARE(saveChanged.size(), 0);
    }

    // A merge by lines leaves its markers at the start of lines, where the writer never puts a
    // '<' or a '>' (it escapes both). Inside a text attribute, after a raw line break, they
    // leave the XML well-formed: the file is refused all the same, naming the marker's line.
    void conflictMarkers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line"); // 0: the file loads
        const auto note = [](const QByteArray& text) {
            return "<task name=\"root\">\n    <task name=\"A\" id=\"A\" flags=\"5\" text=\"" +
                   text + "\"/>\n</task>\n";
        };
        const QByteArray conflictInText = "A\n<<<<<<< HEAD\nmine\n=======\ntheirs\n>>>>>>> theirs";
        QTest::newRow("start of the file") << "<<<<<<< HEAD\n" + note("A") << 1;
        QTest::newRow("in a text attribute after a raw line break") << note(conflictInText) << 3;
        QTest::newRow("the closing marker alone in a text") << note("A\n>>>>>>> theirs") << 3;
        // The seven characters may be followed directly by the line end, without a blank and a
        // name.
        QTest::newRow("a marker alone on its line") << note("A\n<<<<<<<\nB") << 3;
        QTest::newRow("line ends of CR LF") << note("A\r\n\r\n>>>>>>> theirs\r\nB") << 4;
        QTest::newRow("at the very end, without a line end") << note("A") + "<<<<<<<" << 4;
        QTest::newRow("between elements") << lines(R"(
            <task name="root">
            <<<<<<< HEAD
                <task name="A" id="A" flags="5"/>
            =======
                <task name="B" id="B" flags="5"/>
            >>>>>>> theirs
            </task>
            )") << 2;
        QByteArray large = "<task name=\"root\">\n";
        for (int i = 0; i < 40000; ++i)
            large += "    <task name=\"n" + QByteArray::number(i) + "\" flags=\"5\"/>\n";
        QTest::newRow("far into a large file") << large + ">>>>>>> theirs\n</task>\n" << 40002;

        QTest::newRow("a marker not at the start of its line")
            << note("A\n  <<<<<<< HEAD\nx >>>>>>> theirs") << 0;
        // Seven equals signs may be an ordinary line of a note, since the writer does not escape
        // them. Refusing them would make such a note unloadable.
        QTest::newRow("the separator alone") << note("A\n=======\nB") << 0;
        // A marker is exactly seven characters. Six are too few, and in the next rows an eighth of
        // the same kind makes the line something else.
        QTest::newRow("six characters") << note("A\n<<<<<< six\n>>>>>> six") << 0;
        QTest::newRow("eight characters") << note("A\n<<<<<<<< eight") << 0;
        QTest::newRow("a marker followed by more of it") << note("A\n>>>>>>>>") << 0;
        // The markers exist only in the value here; the bytes at the start of the lines are &lt;
        // and &gt;, so the check has to look at the raw file and not at the parsed text.
        QTest::newRow("escaped, as the writer writes a note's text of such lines")
            << note("A\n&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD\n&gt;&gt;&gt;&gt;&gt;&gt;&gt; x") << 0;
    }
    void conflictMarkers()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);

        Database db;
        const bool failed = db.read(file);
        if (line == 0) {
            QVERIFY(!failed);
            QCOMPARE(reportLines(db.report), QStringList());
            QCOMPARE(db.root->childCount(), 1);
            return;
        }
        QVERIFY(failed);
        QVERIFY(!db.model->isLoaded());
        // The refusal must come before any note is added, even where the marker stands far down in
        // the file.
        QCOMPARE(db.root->childCount(), 0);
        QCOMPARE(reportLines(db.report),
                 QStringList{"critical | Error in XML | Line " + QString::number(line) +
                             " of db.xml starts with a merge conflict marker: a merge by lines "
                             "left both sides in the file, and nothing was loaded.\nMend the "
                             "conflict by looking for '<<<<<<< HEAD' in the XML, then reload."});
    }
    // The reader reads the path it is given, names that path in its messages and returns that
    // file's stamp; the open database's settings stay as they were, since a read in its place
    // (the backup, a side of a merge) must not pass for a read of the database.
    void readsThePathGivenAndLeavesTheSettings()
    {
        workspace->write("db.xml", inRoot("<task name=\"A\"/>"));
        workspace->write("other.xml", "<<<<<<< HEAD\n" + inRoot("<task name=\"B\"/>"));
        settings.database = "db.xml";
        // Values the files written above do not have, in time or in size. Had the read recorded
        // its own stamp in the settings, the last comparison would show it.
        const FileStamp recorded{QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), 12};
        settings.database_time = recorded.time;
        settings.database_size = recorded.size;

        Database db;
        // Called on the model directly, because Database::read would overwrite db.xml and set the
        // settings itself.
        const TreeRead read = db.model->readXml("other.xml", &db.report);
        QVERIFY(!read);
        QVERIFY2(read.reason.startsWith("Line 1 of other.xml starts with a merge conflict marker"),
                 qPrintable(read.reason));
        QCOMPARE(reportLines(db.report), QStringList{"critical | Error in XML | " + read.reason});
        // The stamp is filled in although the read failed.
        QCOMPARE(read.stamp, stampOf("other.xml"));
        QCOMPARE(settings.database, QString("db.xml"));
        QCOMPARE(FileStamp({settings.database_time, settings.database_size}), recorded);
    }
    void writtenTextsNeverStartALineWithAMarker()
    {
        Database db;
        QVERIFY(!db.read(inRoot("<task name=\"A\" id=\"A\" flags=\"5\"/>")));
        const QString text = "A\n<<<<<<< HEAD\n>>>>>>> theirs\n<<<<<<<\n>>>>>>>";
        // Set in the data directly, since this concerns only what the writer does with such
        // values. The name is covered along with the text because both end up in attributes.
        db.root->children.first()->data->text = text;
        db.root->children.first()->data->name = "<<<<<<< HEAD";
        const QByteArray written = db.written();
        QVERIFY(!written.contains("<<<<<<<") && !written.contains(">>>>>>>"));
        Database again;
        QVERIFY(!again.read(written));
        // The escaping must undo itself: the reader gives back the raw markers that the bytes do
        // not contain.
        QCOMPARE(again.root->children.first()->data->text, text);
        QCOMPARE(again.root->children.first()->data->name, "<<<<<<< HEAD");
    }

    // Benchmarks and fuzzers read without a report; what it would hold goes to the log.
    void withoutReportMessagesAreLogged_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("duplicate ids") << lines(R"(
            <task name="root">
                <task name="a" id="same" flags="5"/>
                <task name="b" id="same" flags="5"/>
            </task>
            )") << false << QStringList{"Error in XML | duplicate ID:same"};
        // Here a null array is written out as an existing file of zero bytes, unlike in
        // rejectedFiles. Taking the sections from 1 on drops "critical", since the log line has
        // only the title and the text.
        QTest::newRow("not a database")
            << QByteArray() << true
            << QStringList{xmlError(tinyxml2::XML_ERROR_EMPTY_DOCUMENT).section(" | ", 1)};
    }
    void withoutReportMessagesAreLogged()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, failed);
        QFETCH(QStringList, logged);

        workspace->write("db.xml", file);
        settings.database = "db.xml";
        Database db;
        // Expected messages must be announced before the read. Qt Test fails the row if one of
        // them does not arrive.
        for (const QString& line : logged)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QCOMPARE(!db.model->readXml(settings.database), failed);
    }

    // Removals and moves can leave a note's first item below a link, where nothing is written;
    // the note must still reach the file.
    void notesBelowLinks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("commands"); // "left X#n" or "remove X#n"
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("readBack");

        // After the commands, C's only item is below the link from D to B. A link has no content
        // in the file, so C is written inside B's full element, and reading back shows it below
        // both items of B.
        QTest::newRow("only below a clone: written inside the note of that clone") << lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5">
                    <task name="C" id="C" flags="5"/>
                </task>
                <task name="B" id="B" flags="5">
                    <link with="C"/>
                </task>
                <task name="D" id="D" flags="5">
                    <link with="B"/>
                </task>
            </task>
            )") << QStringList{"left C#1", "remove C#0", "remove C#1"} << lines(R"(
            <task name="root">
                <task name="A" id="A" flags="5"/>
                <task name="B" id="B" flags="5">
                    <task name="C" id="C" flags="5"/>
                </task>
                <task name="D" id="D" flags="5">
                    <link with="B"/>
                </task>
            </task>
            )") << "A#0,B#0(C#0),D#0(B#1(C#1))";
        // C also remains directly below E, a place that is written in full, so its element goes
        // there. B is saved empty, and after reading back neither of its items has C.
        QTest::newRow("also in a place the walk reaches: written there") << lines(R"(
            <task name="root">
                <task name="X" id="X" flags="5">
                    <task name="B" id="B" flags="5">
                        <task name="C" id="C" flags="5"/>
                    </task>
                </task>
                <task name="D" id="D" flags="5">
                    <link with="B"/>
                </task>
                <task name="E" id="E" flags="5">
                    <link with="C"/>
                </task>
            </task>
            )") << QStringList{"left C#0", "remove C#0"} << lines(R"(
            <task name="root">
                <task name="X" id="X" flags="5">
                    <task name="B" id="B" flags="5"/>
                </task>
                <task name="D" id="D" flags="5">
                    <link with="B"/>
                </task>
                <task name="E" id="E" flags="5">
                    <task name="C" id="C" flags="5"/>
                </task>
            </task>
            )") << "X#0(B#0),D#0(B#1),E#0(C#0)";
    }
    void notesBelowLinks()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, commands);
        QFETCH(QByteArray, written);
        QFETCH(QString, readBack);

        Database db;
        QVERIFY(!db.read(file));
        for (const QString& command : commands) {
            // What follows the first blank is the item id: "left C#1" gives C#1.
            const QString id = command.section(' ', 1);
            // Searches the tree breadth first, starting anew for each command because the ones
            // before it have moved or removed items. The item is compared by its numbered id, so a
            // certain clone can be meant.
            QList<Task*> pending(db.root->children.begin(), db.root->children.end());
            Task* item = nullptr;
            while (!item && !pending.isEmpty()) {
                Task* t = pending.takeFirst();
                if (t->id() == id)
                    item = t;
                pending.append(t->children);
            }
            // Without this a wrong id in a row would hand a null item to the model.
            QVERIFY2(item, qPrintable(command));
            const QModelIndex index = db.model->indexOfTask(item);
            if (command.startsWith("left"))
                db.model->moveTaskLeft(index);
            else
                db.model->removeTask(index);
        }
        const QByteArray bytes = db.written();
        QCOMPARE(bytes, written);
        // Reads into the same Database, whose tree is still filled. The expected outline holds
        // only what the file contains, so the read must replace the old tree and not add to it.
        QVERIFY(!db.read(bytes));
        QCOMPARE(::outline(db.root), readBack);
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("path");

        // In each of the three rows the target cannot become a file: its parent is a plain file,
        // its folder does not exist and is not created, or the path itself is a folder.
        QTest::newRow("parent is a file") << "plain/db.xml";
        QTest::newRow("parent missing") << "missing/db.xml";
        QTest::newRow("target is a folder") << "folder";
    }
    void writeFailures()
    {
        QFETCH(QString, path);

        workspace->write("plain", "keep");
        QVERIFY(QDir().mkdir("folder"));
        Database db;
        QVERIFY(!db.model->writeXml(path));
        QCOMPARE(Workspace::read("plain"), "keep");
        QVERIFY(QFileInfo("folder").isDir());
        // Hidden entries are listed too, because a temporary file could be one. The list comes
        // sorted by name, which fixes the order expected here.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"folder", "plain"})); // no temporary file left behind
        // The same model then writes to a usable path, so a failed save leaves it able to save
        // again.
        QVERIFY(db.model->writeXml("db.xml"));
        QCOMPARE(Workspace::read("db.xml"), "<task name=\"root\"/>\n");
    }

    // The writer prints the bytes itself; they must be those of tinyxml2's printer for the
    // same elements and values: every ASCII character, several UTF-8 lengths, a surrogate
    // pair and a lone half, a zero character, which ends a value as it ends a C string, and a
    // link.
    void writerPrintsAsTinyxml2()
    {
        // Starts at 1 because a zero character would end the value; the name of the second note
        // covers that case.
        QString ascii;
        for (char16_t c = 1; c < 0x80; ++c)
            ascii += QChar(c);
        // The characters take two, two, three and four bytes in UTF-8. The lone surrogate is added
        // as a QChar because a literal may not contain one, and the x behind it shows that the
        // text goes on.
        const QString wide =
            QString::fromUtf16(u"\u00e9\u0416\u20ac \U0001F600 ") + QChar(0xd800) + "x";
        const QList<TaskData> notes = [&] {
            // Four notes with default fields; only what a case needs is set. The cost of -7 shows
            // that a negative one is written, as it is not 0.
            QList<TaskData> list(4);
            list[0].name = ascii;
            list[0].id = "a&<>\"'";
            list[0].text = wide + ascii;
            list[0].time = 123.4;
            list[0].cost = -7;
            list[0].view = "md";
            // Only "cut" may reach the file, as the reference below passes its values as C
            // strings.
            list[1].name = "cut" + QString(QChar(0)) + "here";
            list[1].id = "b";
            list[1].flags = 0xc4;
            list[1].time = 0.25;
            list[2].name = wide;
            list[2].id = wide;
            list[2].text = "line\r\nnext\tend";
            // The name is written even if it is empty, whereas an empty view or text is left out.
            list[3].name = QString();
            list[3].id = "d";
            return list;
        }();
        Database db;
        ListenerLog unheard;
        db.root->data->name = "top \"root\"";
        TaskData* first = db.root->addNoteUnderAllItems(notes[0], unheard);
        first->items.first()->addNoteUnderAllItems(notes[1], unheard);
        TaskData* third = first->items.first()->addNoteUnderAllItems(notes[2], unheard);
        // The last note goes below the third before the third is cloned, so the clone has it too.
        // In the file only a link may stand for that clone.
        third->items.first()->addNoteUnderAllItems(notes[3], unheard);
        QVERIFY(db.root->addChild(third, -1, unheard));

        // Entity processing is on, so that the printer escapes the values.
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        // Builds the element a note should become. tinyxml2 prints attributes in the order they
        // were set, so the order of these calls is the expected one. The document owns what it
        // creates, and nothing is deleted by hand.
        auto element = [&](tinyxml2::XMLNode* parent, const TaskData& note) {
            tinyxml2::XMLElement* e = doc.NewElement("task");
            if (note.time != 0)
                e->SetAttribute("time", QString::number(note.time, 'g', 2).toUtf8().constData());
            e->SetAttribute("name", note.name.toUtf8().constData());
            if (!note.view.isEmpty())
                e->SetAttribute("view", note.view.toUtf8().constData());
            e->SetAttribute("id", note.id.toUtf8().constData());
            e->SetAttribute("flags", QString::number(note.flags, 16).toUtf8().constData());
            if (note.cost != 0)
                e->SetAttribute("cost", note.cost);
            if (!note.text.isEmpty())
                e->SetAttribute("text", note.text.toUtf8().constData());
            parent->InsertEndChild(e);
            return e;
        };
        tinyxml2::XMLElement* top = doc.NewElement("task");
        doc.InsertFirstChild(top);
        top->SetAttribute("name", db.root->data->name.toUtf8().constData());
        // Follows the tree built above: the first note holds the second and the third, and the
        // third holds the fourth. The link comes last in the root, by the rule that tasks go
        // before links.
        tinyxml2::XMLElement* a = element(top, notes[0]);
        element(a, notes[1]);
        element(element(a, notes[2]), notes[3]);
        tinyxml2::XMLElement* link = doc.NewElement("link");
        link->SetAttribute("with", notes[2].id.toUtf8().constData());
        top->InsertEndChild(link);
        // Prints to memory, and not in compact form, which gives the line breaks and the
        // indentation by four blanks.
        tinyxml2::XMLPrinter printer(nullptr, false);
        doc.Print(&printer);

        QCOMPARE(db.model->toXml(), QByteArray(printer.CStr()));
        // An empty tree too.
        Database empty;
        QCOMPARE(empty.model->toXml(), QByteArray("<task name=\"root\"/>\n"));
    }

    // A save's snapshot takes the last one over while the items stay, looking at the notes'
    // values alone; whatever changed, it prints what a snapshot taken afresh prints.
    void snapshotTakenOver_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("text set") << "text" << true;
        // Appends to the stored string directly instead of calling setText, so the snapshot cannot
        // count on being told about a change.
        QTest::newRow("text changed in place") << "append" << true;
        QTest::newRow("title and id") << "rename" << true;
        QTest::newRow("flags") << "flags" << true;
        QTest::newRow("cost") << "cost" << true;
        QTest::newRow("view") << "view" << true;
        QTest::newRow("marked changed") << "changed" << true;
        // Among the edits of a note's values this is the one that requires a fresh snapshot,
        // although no item is added or removed. The two rows after it change the items themselves.
        QTest::newRow("planned time") << "time" << false;
        QTest::newRow("a note inserted") << "insert" << false;
        QTest::newRow("a link removed") << "remove" << false;
    }

    void snapshotTakenOver()
    {
        QFETCH(QString, edit);
        QFETCH(bool, takenOver);

        Database db;
        QVERIFY(!db.read("<task name=\"root\">\n"
                         "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\">\n"
                         "        <task name=\"Beta\" id=\"Beta\" flags=\"5\" text=\"Beta\"/>\n"
                         "    </task>\n"
                         "    <task name=\"Delta\" id=\"Delta\" flags=\"5\">\n"
                         "        <link with=\"Beta\"/>\n"
                         "    </task>\n"
                         "</task>\n"));
        // Taken before the edit, and not const, because taking it over empties it.
        TreeSnapshot last = snapshotOf(db.root);
        // Beta is shown below Alpha and linked below Delta, so each edit of its values concerns a
        // note with two items.
        TaskData* beta = noteWithId("Beta");
        if (edit == "text")
            beta->setText("Beta\nmore");
        else if (edit == "append")
            beta->text.append("\nmore");
        else if (edit == "rename")
            changeNoteId("Beta", "Gamma");
        else if (edit == "flags")
            beta->setFlag(TaskData::DoneFlag, true);
        else if (edit == "cost")
            beta->cost = 7;
        else if (edit == "view")
            beta->view = "md";
        else if (edit == "changed")
            beta->changed = true;
        else if (edit == "time")
            beta->setTime(2.5);
        else if (edit == "insert")
            db.model->insertNewTask(db.model->index(0, 0), true);
        else if (edit == "remove")
            db.model->removeItemOnly(db.model->index(0, 0, db.model->index(1, 0)));

        const TreeSnapshot next = snapshotOf(db.root, last);
        // Items moved out of the old snapshot tell which way was taken; a fresh one leaves them
        // where they were.
        QCOMPARE(last.items.empty(), takenOver);
        // The model prints from the live tree, so an edit missed in a snapshot taken over would
        // show as a difference in the bytes.
        QCOMPARE(next.print(), db.model->toXml());
        QCOMPARE(next.anyChanged, db.root->anyChanged());
    }

private:
    // Made by init and released by cleanup for every row, so both are null between rows.
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ScriptedPrompt> prompts;
};

// Runs with a QCoreApplication, so no display is needed. The include that follows brings in the
// moc output, needed here because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestXmlDatabase)
#include "tst_xmldatabase.moc"
