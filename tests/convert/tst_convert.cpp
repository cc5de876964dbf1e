/*
 * Checks the import side of the converter against sample documents and against broken input. Most
 * tests start the real program as a separate process, then read the database it wrote with the
 * program's own reader and compare names, text, flags and pictures. The cancel test and one check
 * of the TreeLine sample call the readers directly, because they look at values a process does not
 * hand back. The tests that write share a temporary folder that is new for each run, so an output
 * file from one test is never in the way of the next.
 */
#include "imported.h"
#include "readers.h"
#include "treefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using merge::Tree;

namespace
{

// Ends in a slash, so a file name can be appended as it is.
const QString data = QStringLiteral(KBK_TEST_DATA "/convert/");

// What a run of the program leaves. The exit code starts at -1, which no test expects, so a run
// that did not start or finish cannot pass for a result.
struct Run {
    int exitCode = -1;
    QString output;
};

Run convertProgram(const QStringList& arguments)
{
    QProcess process;
    // Both output channels land in one text, so the tests can look for a message without knowing
    // which channel carried it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(KBK_CONVERT_PROGRAM), arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The tree as lines: a note's name indented by its level, a clone marked "=".
QStringList outline(const Tree& tree, int note = 0, int level = 0)
{
    // The root at index 0 is where the walk starts and is not listed itself.
    QStringList lines;
    for (int child : tree.children[note]) {
        const bool link = tree.isLink(note, child);
        // A clone is one line and its children are not walked again; they are listed under the
        // note's own place. A clone of Child under Code gives "  =Child".
        lines << QString(level * 2, ' ') + (link ? "=" : "") + tree.notes[child].name;
        if (!link)
            lines << outline(tree, child, level + 1);
    }
    return lines;
}

// The note at the path of names from the root, "/" between them.
const merge::Note* noteAt(const Tree& tree, const QString& path)
{
    // Walks down one name at a time, passing over clones, so a path leads to the place where a
    // note stands in full. Among siblings with equal names the first wins.
    int note = 0;
    for (const QString& name : path.split('/')) {
        int found = -1;
        for (int child : tree.children[note])
            if (tree.notes[child].name == name && !tree.isLink(note, child)) {
                found = child;
                break;
            }
        // A missing step ends the search with null, so a test checks the pointer first where the
        // note may be absent.
        if (found < 0)
            return nullptr;
        note = found;
    }
    return &tree.notes[note];
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cherryTree_data();
    void cherryTree();
    void treeLine();
    void opml();
    void markdownFolder();
    void cancel_data();
    void cancel();
    void hostileInput_data();
    void hostileInput();
    void arguments();

private:
    // Converts the input with the program and reads the result back with the program's reader.
    Tree converted(const QString& input, const QStringList& options = {});

    std::unique_ptr<QTemporaryDir> dir;
};

// Runs before each test and each data row. Replacing the pointer deletes the previous folder with
// all it holds, which matters because the program refuses to overwrite notes.xml without --force.
void TestConvert::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// A failed run or read is logged as a warning and ends in a tree without notes, so callers check
// size() > 1 before they look up notes by path.
Tree TestConvert::converted(const QString& input, const QStringList& options)
{
    const QString output = dir->filePath("notes.xml");
    // Options go first, then the input and last the output.
    const Run run = convertProgram(options + QStringList{input, output});
    Tree tree;
    if (run.exitCode != 0) {
        qWarning().noquote() << run.output;
        return tree;
    }
    if (const Outcome read = merge::readTree(output, tree); !read)
        qWarning().noquote() << read.reason;
    return tree;
}

// The XML and the SQLite form of one document.
void TestConvert::cherryTree_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ctd") << "sample.ctd";
    QTest::newRow("ctb") << "sample.ctb";
}

// Both forms of the sample must give the same tree, down to the text and the ids. The title "Plan
// A! #1" shows the three forms a title takes: the text keeps it whole, the name drops the "#", and
// the id becomes "Plan_A_1".
void TestConvert::cherryTree()
{
    QFETCH(QString, file);
    const Tree tree = converted(data + file);
    QVERIFY(tree.size() > 1);
    QCOMPARE(outline(tree), QStringList({"Стили", "  Child", "  Empty", "Code", "  =Child",
                                         "Plan A! 1", "Child"}));
    const merge::Note* styles = noteAt(tree, "Стили");
    QVERIFY(styles);
    QCOMPARE(styles->view, "md");
    // CherryTree's line breaks stay hard breaks; tables and code blocks stand apart.
    QCOMPARE(styles->text,
             "Стили\n\nPlain, **bold**, *italic*, ~~struck~~, `mono`, "
             "[a link](https://example.org/a).  \n## Заголовок  \n• first  \n• second  \n"
             "![image](Стили/img0.png)  \nafter picture  \n\n"
             "| Number | Name |\n| --- | --- |\n| 1 | один \\| one |\n| 2 | два |\n\n"
             "after table  \n\n```python3\ndef f():\n    return 1\n```\n\nred end");
    // Pictures go to the img folder beside the output, and the link in the note is relative to
    // that folder. The bytes must be those of the source picture.
    QCOMPARE(fileBytes(dir->filePath("img/Стили/img0.png")), fileBytes(data + "pixel.png"));

    const merge::Note* child = noteAt(tree, "Стили/Child");
    // This node was plain text, so its asterisks stay as they are and the view stays empty, not
    // "md".
    QCOMPARE(child->text, "Child\nLine one\n*not bold*");
    QCOMPARE(child->view, "");
    QCOMPARE(child->flags, quint8(TaskData::CountedFlag | TaskData::ReadOnlyFlag));
    QCOMPARE(child->id, "Child");
    // Two notes are titled Child. Ids must differ, so the one met second gets "Child!".
    QCOMPARE(noteAt(tree, "Child")->id, "Child!");
    QCOMPARE(noteAt(tree, "Стили/Empty")->text, "Empty");
    QCOMPARE(noteAt(tree, "Code")->text, "Code\nprint(\"hi\")\n");
    QCOMPARE(noteAt(tree, "Code")->flags, quint8(TaskData::CountedFlag | TaskData::MonospaceFlag));
    const merge::Note* plan = noteAt(tree, "Plan A! 1");
    QCOMPARE(plan->text, "Plan A! #1\nx");
    QCOMPARE(plan->id, "Plan_A_1");
}

void TestConvert::treeLine()
{
    // Each field of a node becomes a line of text with the field's name before it, as in "Notes:
    // long", below the title.
    const Tree tree = converted(data + "sample.trln");
    QVERIFY(tree.size() > 1);
    // The database keeps a note's clones after its children in full.
    QCOMPARE(outline(tree), QStringList({"Книги", "  Война и мир (1869)", "    Shared",
                                         "  Untitled", "  =Shared", "Plan A! 1"}));
    QCOMPARE(noteAt(tree, "Книги")->text, "Книги\nText: Line one\nline <two> & more");
    QCOMPARE(noteAt(tree, "Книги/Война и мир (1869)")->text, "Война и мир (1869)\nNotes: long");
    QCOMPARE(noteAt(tree, "Книги/Untitled")->text, "Untitled");
    QCOMPARE(noteAt(tree, "Plan A! 1")->id, "Plan_A_1");
    // "Shared" names the top node as its child: that place would hold it below itself.
    QCOMPARE(
        convert::readTreeLine(data + "sample.trln").lost.value(convert::Lost::LinksToAncestors), 1);
}

void TestConvert::opml()
{
    // The first line of a note is its title, and the note text of the outline follows with its own
    // line breaks kept.
    const Tree tree = converted(data + "sample.opml");
    QVERIFY(tree.size() > 1);
    QCOMPARE(outline(tree), QStringList({"Проект", "  Step one", "  Untitled", "Plan A! 1"}));
    QCOMPARE(noteAt(tree, "Проект")->text, "Проект\nПервая строка\nsecond line");
    QCOMPARE(noteAt(tree, "Проект/Step one")->text, "Step one");
    QCOMPARE(noteAt(tree, "Plan A! 1")->text, "Plan A! #1\nx");
}

void TestConvert::markdownFolder()
{
    const QString output = dir->filePath("notes.xml");
    // The program is run directly here, not through converted(), because its messages are checked
    // too: the file it left out and the picture it did not find.
    const Run run = convertProgram({data + "folder", output});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains("Project/data.bin"), qPrintable(run.output));
    QVERIFY2(run.output.contains("1 pictures that could not be found"), qPrintable(run.output));
    Tree tree;
    QVERIFY(merge::readTree(output, tree));
    // Natural order: "2" before "10"; a folder of pictures alone is no branch.
    QCOMPARE(outline(tree),
             QStringList({" Введение", "Second", "Last", "empty", "Project", "  Child"}));
    // The first line is "# Введение"; dropping the "#" leaves a blank at the front, so the path
    // needs it as well. In the picture folder's name the blank becomes "_".
    const merge::Note* intro = noteAt(tree, " Введение");
    // Both references to the same picture point to one stored file, img0.png. The reference to the
    // missing one stays as written.
    QCOMPARE(intro->text, "# Введение\nText ![image](_Введение/img0.png)\n"
                          "again ![image](_Введение/img0.png)\nmissing ![x](images/none.png)\n");
    QCOMPARE(intro->view, "md");
    QCOMPARE(fileBytes(dir->filePath("img/_Введение/img0.png")), fileBytes(data + "pixel.png"));
    QCOMPARE(noteAt(tree, "Last")->text, "Last\nplain\n");
    // An empty view marks plain text, unlike the Markdown notes of the same folder.
    QCOMPARE(noteAt(tree, "Last")->view, "");
    QCOMPARE(noteAt(tree, "empty")->text, "empty");
    QCOMPARE(noteAt(tree, "Project")->text, "Project\n\nbranch text\n");
    QCOMPARE(noteAt(tree, "Project/Child")->text, "Child\n");
}

// A reader stops when its progress says no, as the window's Cancel does.
void TestConvert::cancel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QByteArray ctd = "<cherrytree>";
    QByteArray opml = "<opml><body>";
    // Enough nodes for the readers to ask about progress at least once before they are done.
    for (int k = 0; k < 600; ++k) {
        ctd += "<node name=\"n\" prog_lang=\"plain-text\"/>";
        opml += "<outline text=\"n\"/>";
    }
    QTest::newRow("ctd") << "many.ctd" << ctd + "</cherrytree>";
    QTest::newRow("opml") << "many.opml" << opml + "</body></opml>";
}

void TestConvert::cancel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFile file(dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    int asked = 0;
    // The format is picked by the file's name, hence the endings .ctd and .opml in the rows.
    const convert::Imported imported =
        convert::importFormatFor(file.fileName())->read(file.fileName(), [&](qint64, qint64) {
            ++asked;
            return false;
        });
    QVERIFY(!imported);
    // One "no" must be enough: a reader that went on would ask again and raise the count.
    QCOMPARE(asked, 1);
    QCOMPARE(imported.reason, "The import was cancelled.");
}

// Input that is broken, hostile or not of its format: exit 1 with the reason, nothing written.
void TestConvert::hostileInput_data()
{
    // A name ending in a slash makes hostileInput build a folder; other names are files. The
    // reason is a piece of text that must occur in the program's message.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray sample = fileBytes(data + "sample.ctd");
    QTest::newRow("ctd truncated") << "a.ctd" << sample.left(sample.size() / 2) << "line";
    QTest::newRow("ctd wrong root")
        << "a.ctd" << QByteArray("<notes><node name=\"a\"/></notes>") << "root element";
    // 2000 levels, none of them closed. The message only has to name the file.
    QByteArray deep = "<cherrytree>";
    for (int k = 0; k < 2000; ++k)
        deep += "<node name=\"n\">";
    QTest::newRow("ctd too deep") << "a.ctd" << deep << "a.ctd";
    // Written sparse: a gigabyte that takes no room on disk.
    QTest::newRow("ctd huge") << "a.ctd" << QByteArray("huge") << "larger than 1024 MiB";
    QTest::newRow("ctz encrypted") << "a.ctz" << QByteArray("7z") << "unencrypted";
    const QByteArray ctb = fileBytes(data + "sample.ctb");
    QTest::newRow("ctb truncated") << "a.ctb" << ctb.left(ctb.size() / 2) << "not a CherryTree";
    QTest::newRow("ctb not a database") << "a.ctb" << sample << "not a CherryTree";
    const QByteArray trln = fileBytes(data + "sample.trln");
    QTest::newRow("trln truncated") << "a.trln" << trln.left(trln.size() / 2) << "line";
    // Valid JSON, but a list at the top and not an object.
    QTest::newRow("trln wrong root") << "a.trln" << QByteArray("[1, 2]") << "not a TreeLine";
    QTest::newRow("opml wrong root") << "a.opml" << QByteArray("<html><body/></html>") << "OPML";
    // A folder: the content is the text of a note inside it.
    QTest::newRow("picture climbs out")
        << "climb/" << QByteArray("A\n![p](../../pixel.png)\n") << "outside the folder";
    QTest::newRow("folder link loop") << "loop/" << QByteArray("A\n") << "links back";
}

void TestConvert::hostileInput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QString input = dir->filePath(name);
    // For a folder the content goes into inner/a.md. From there "../../pixel.png" climbs past
    // inner and past the folder itself, and in loop/ the link inner/back leads to the folder
    // again.
    if (name.endsWith('/')) {
        QVERIFY(QDir().mkpath(input + "inner"));
        if (name == "loop/")
            QVERIFY(QFile::link(input, input + "inner/back"));
        input += "inner/a.md";
    }
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // "huge" is a marker and not the content: the file is set to 1073741825 bytes, one more than
    // 1024 MiB, so the smallest size over the limit is tested.
    if (content == "huge")
        QVERIFY(file.resize((qint64(1) << 30) + 1));
    else
        file.write(content);
    file.close();
    // The variable pointed to the note for writing; the program gets the folder.
    if (name.endsWith('/'))
        input = dir->filePath(name);
    // A folder of its own for the output, so that whatever a failed run leaves, a part of a file
    // or a picture folder, is found by the emptiness check below.
    QDir(dir->path()).mkdir("out");
    const Run run = convertProgram({input, dir->filePath("out/notes.xml")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(reason), qPrintable(run.output));
    QVERIFY(QDir(dir->filePath("out"))
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

void TestConvert::arguments()
{
    const QString output = dir->filePath("notes.xml");
    // Exit code 2 stands for a wrong call: no output given, an unknown option, an ending no format
    // has, and an unknown name after --from even though the file's ending is known.
    QCOMPARE(convertProgram({data + "sample.ctd"}).exitCode, 2);
    QCOMPARE(convertProgram({"--bogus", data + "sample.ctd", output}).exitCode, 2);
    QCOMPARE(convertProgram({dir->filePath("notes.unknown"), output}).exitCode, 2);
    QCOMPARE(convertProgram({"--from", "docx", data + "sample.ctd", output}).exitCode, 2);

    const Run done = convertProgram({data + "sample.ctd", output});
    QCOMPARE(done.exitCode, 0);
    // The counts fit the outline in cherryTree: six lines without "=" and one clone.
    QVERIFY2(done.output.contains("6 notes, 1 clones, 1 pictures"), qPrintable(done.output));
    QVERIFY2(done.output.contains("1 coloured passages kept without their colour"),
             qPrintable(done.output));
    // An existing output stays unless --force.
    QCOMPARE(convertProgram({data + "sample.ctd", output}).exitCode, 3);
    QCOMPARE(convertProgram({"--force", data + "sample.ctd", output}).exitCode, 0);
    // A name the format does not show: --from names it.
    QFile::copy(data + "sample.ctd", dir->filePath("sample.txt"));
    QCOMPARE(
        convertProgram({"--force", "--from", "ctd", dir->filePath("sample.txt"), output}).exitCode,
        0);
#ifdef Q_OS_UNIX
    // A folder that may be read and entered but not written. Code 3 covers an output that cannot
    // be made as well as one that already exists.
    const QString locked = dir->filePath("locked");
    QDir().mkdir(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // The superuser may write there in spite of the permissions, so the check is skipped for such
    // a run.
    if (!QFileInfo(locked).isWritable())
        QCOMPARE(convertProgram({data + "sample.ctd", locked + "/notes.xml"}).exitCode, 3);
#endif
}

// Nothing here opens a window, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
