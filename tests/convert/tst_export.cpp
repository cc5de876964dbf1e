/*
 * Exports trees to a Markdown folder, HTML, OPML and PDF, and checks that nothing is lost, leaked
 * or left behind. sampleTree builds a repeatable random tree with its pictures, canonical passes
 * it through the database file, and dump turns a tree into text so that two trees compare as
 * lists. The Markdown folder is read back and must give the same tree; the page and the outline
 * are parsed as XML, and the PDF is turned into text. The tests work below one temporary folder,
 * whose entries also show whether an export left partial output.
 */
#include "filefaults.h"
#include "htmlexport.h"
#include "markdownexport.h"
#include "opmlexport.h"
#include "pdfexport.h"
#include "safefilenames.h"
#include "task.h"
#include "testsupport.h"
#include "textcodec.h"
#include "treefile.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>

using merge::Note;
using merge::Tree;

namespace
{

// The body of the locked note. protectedNotes looks for it in the bytes of each output file.
const QString secret = QStringLiteral("the combination is 4-8-15-16");
// Seals the locked note in sampleTree and is what the password callback in protectedNotes answers.
const QString password = QStringLiteral("swordfish");

// Every value of every note and every child, clones marked, one line a note.
QStringList dump(const Tree& tree)
{
    // One line for each index, root included, so two trees dump alike only if their notes also
    // come in the same order. Generated trees therefore go through canonical() before they are
    // compared with what a reader returns. A note with one child in full and one clone ends in
    // something like [n2,@n5].
    QStringList text;
    for (int i = 0; i < tree.size(); ++i) {
        const Note& note = tree.notes[i];
        QStringList children;
        for (int child : tree.children[i])
            children << (tree.isLink(i, child) ? "@" : "") + tree.notes[child].id;
        // The text and the children go in last and in one call, which fills both places at once,
        // so a percent sign and digit inside the text are not taken for a place. Line breaks
        // become "\n" to keep a note on one line.
        text += QStringLiteral("%1|%2|%3|%4|%5|%6|%7|[%8]")
                    .arg(note.id, note.name, note.view)
                    .arg(note.flags, 0, 16)
                    .arg(note.time)
                    .arg(note.cost)
                    .arg(QString(note.text).replace('\n', "\\n"), children.join(','));
    }
    return text;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the folder first, because saving an image does not. The colour tells pictures apart: with
// different colours the bytes differ, so a mixed-up copy is noticed.
void writePicture(const QString& path, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

// A tree with what an export must carry: nested notes, Cyrillic and unsafe titles, equal
// titles, every view, flags and planned values, clones, pictures, a protected note.
Tree sampleTree(const QString& imageFolder, quint32 seed, int size)
{
    // A fixed seed gives the same tree in each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    Tree tree = Tree::empty();
    const QStringList titles{"Plan", "План поездки", "CON",    "a/b: c?",
                             "...",  "Plan",         "Notes.", QString(200, QChar(0x0416))};
    for (int i = 1; i <= size; ++i) {
        Note note;
        // Every third note gets its number after the title; the others keep it bare, so equal
        // titles occur: notes 5 and 8 are both "Plan".
        note.name = titles[i % titles.size()] + (i % 3 == 0 ? QString::number(i) : QString());
        note.id = QStringLiteral("n%1").arg(i);
        // The three views take turns: note 1 is Markdown, note 2 HTML, note 3 plain.
        const int kind = i % 3;
        note.view = kind == 0 ? "" : kind == 1 ? "md" : "html";
        note.text = note.name + "\nline " + QString::number(i) + "\n\n*word* and  two blanks";
        if (kind == 2)
            note.text = note.name + "\n<p>Some <b>bold</b> text &amp; more</p>";
        // Notes 1, 6, 11 and so on get a picture and refer to it twice, so an export meets the
        // same target more than once. Red is the note's number, which keeps the pictures distinct
        // below 256.
        if (i % 5 == 1) {
            const QString target = folderName(note.id) + "/img0.png";
            writePicture(imageFolder + '/' + target, qRgb(i, 100, 200));
            note.text += "\n![image](" + target + ")\n![image](" + target + ")";
        }
        // Flags are random except for PassFlag, which marks a note as protected: the text of these
        // notes is not sealed. Only the locked note below carries it.
        note.flags = quint8(random.bounded(256) & ~TaskData::PassFlag);
        note.time = random.bounded(4) * 1.5;
        note.cost = random.bounded(3);
        // The tree holds the root and the notes so far, so its size is i here. Notes 1 to 6 stand
        // at the top; from the seventh on one in three does, and the others go below an earlier
        // note from 1 to i - 1, which already exists.
        const int parent = i == 1                                         ? 0
                           : random.bounded(tree.size() > 6 ? 3 : 1) == 0 ? 0
                                                                          : random.bounded(1, i);
        tree.add(note, parent);
    }
    Note locked;
    locked.name = "Locked";
    locked.id = "locked";
    locked.flags = TaskData::DefaultFlags | TaskData::PassFlag;
    // The title is sealed together with the body, so without the password the title is known only
    // from the note's name.
    locked.text = sealText("Locked\n" + secret, password);
    tree.add(locked, 0);
    // The sealed text mentions no picture, so an export can tell only from the image folder that
    // this one belongs to the note.
    writePicture(imageFolder + "/Locked/img0.png", qRgb(1, 2, 3));
    // Clones: later notes below earlier ones, which never places a note below itself.
    for (int k = 0; k < size / 6; ++k) {
        // A child has a higher index than its parent, here as in the loop above, so no chain of
        // children can lead back to its start. A pair that is already joined is left out, so the
        // number of clones is at most size / 6.
        const int child = random.bounded(2, tree.size());
        const int parent = random.bounded(1, child);
        if (!tree.children[parent].contains(child))
            tree.children[parent].append(child);
    }
    // And one at the top.
    for (int note = 2; note < tree.size(); ++note) {
        // The first note whose own place is below another one gets a second place at the top. In a
        // tree of up to six notes all stand at the top already, and none is added.
        if (tree.home[note] != 0) {
            tree.children[0].append(note);
            break;
        }
    }
    return tree;
}

// The tree as the program's reader gives it back.
Tree canonical(const Tree& tree, const QString& path)
{
    // Gives the order of notes and the values as a reader produces them. The file stays at the
    // path, and some tests use it afterwards as input.
    Tree read;
    const merge::Written written = merge::writeTree(tree, path);
    const Outcome outcome = written ? merge::readTree(path, read) : Outcome(written);
    // Ends the whole test program: without this tree there is nothing to compare, and a failed
    // check in a helper would only leave the helper.
    if (!outcome)
        qFatal("cannot write and read %s: %s", qPrintable(path), qPrintable(outcome.reason));
    return read;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The order in which a folder is walked depends on the file system, hence the sort below
    // before lists are compared.
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// The Markdown round trip runs the converter program twice; the other exports are called directly,
// which lets the tests set options, callbacks and faults.
class TestExport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> temporary;
    // The name does not hide the namespace convert: before "::" only namespaces and types are
    // looked up, so convert::exportHtml still works inside the class.
    bool convert(const QString& input, const QString& output)
    {
        QProcess process;
        process.start(KBK_CONVERT_PROGRAM, {input, output});
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            qWarning().noquote() << process.readAllStandardError();
            return false;
        }
        return true;
    }
    QString path(const QString& name) const { return temporary->filePath(name); }
    // Hidden entries are listed too, so a temporary file or folder that an export forgot is seen.
    QStringList entries() const
    {
        return QDir(temporary->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        // A new folder for each test and data row; the old one is deleted with its content when
        // the pointer is replaced.
        temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(temporary->isValid());
    }

    void fileNames_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("stems");
        // Each character that is not allowed becomes one "_", and so does the tab.
        QTest::newRow("unsafe characters") << QStringList{"a/b\\c:d*e?f\"g<h>i|j", "tab\there"}
                                           << QStringList{"a_b_c_d_e_f_g_h_i_j", "tab_here"};
        // Device names of Windows are reserved in any case and with an ending too, so "LPT9.txt"
        // gets its underscore at the very end. CONSOLE and COM10 only begin like one and stay.
        QTest::newRow("reserved names")
            << QStringList{"CON", "nul", "Com1", "LPT9.txt", "CONSOLE", "COM10"}
            << QStringList{"CON_", "nul_", "Com1_", "LPT9.txt_", "CONSOLE", "COM10"};
        // What is left empty after cutting becomes "Untitled". The last three titles all end
        // there, so the second and third get a number.
        QTest::newRow("trailing dots and blanks, only dots, empty")
            << QStringList{"Notes. ", " Plan ..", "...", "", "."}
            << QStringList{"Notes", "Plan", "Untitled", "Untitled (2)", "Untitled (3)"};
        // Names that differ only in case, or in how an accent is encoded, count as equal, as some
        // file systems treat them. The stem keeps the title's own spelling and gets the number
        // after it.
        QTest::newRow("duplicates, whatever their case or form")
            << QStringList{"Plan", "plan", "PLAN", "Cafe\u0301", "Caf\u00e9"}
            << QStringList{"Plan", "plan (2)", "PLAN (3)", "Cafe\u0301", "Caf\u00e9 (2)"};
        QTest::newRow("Cyrillic") << QStringList{"План", "план"} << QStringList{"План", "план (2)"};
        // The name is reserved through the constructor in fileNames(), so a note with that title
        // must step aside.
        QTest::newRow("the metadata's name") << QStringList{convert::folderMetadataName()}
                                             << QStringList{convert::folderMetadataName() + " (2)"};
    }
    void fileNames()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, stems);
        // One object for all titles of a row: it remembers the stems it has given out, so the
        // order of the titles decides who gets the number.
        convert::FolderNames names({convert::folderMetadataName()});
        QStringList given;
        for (const QString& title : titles)
            given << names.takeStem(title, ".md");
        QCOMPARE(given, stems);
    }

    void longNamesAreCut()
    {
        // The limit is in bytes of UTF-8, not in characters. Within 120 bytes fit 120 of the Latin
        // letter, 60 of the Cyrillic one at two bytes, or 30 emoji at four.
        for (const QString& title :
             {QString(300, 'x'), QString(300, QChar(0x0416)),
              QString::fromUcs4(std::u32string(150, U'\U0001F600').c_str(), 150)}) {
            const QString stem = convert::safeFileStem(title);
            QVERIFY(stem.toUtf8().size() <= 120);
            QVERIFY(stem.size() > 20);
            // An emoji is two units in a QString. A cut between them would leave a high surrogate
            // alone at the end, which is no character.
            QVERIFY(!stem.back().isHighSurrogate());
            QVERIFY(title.startsWith(stem));
        }
    }

    // kestrelbook-convert exports the database to a Markdown folder and imports the folder
    // into a new database: the same tree, note for note, and the same pictures.
    void markdownRoundTrip_data()
    {
        // A randomSize of 0 means that the named workspace is read as it is; a larger one makes
        // markdownRoundTrip generate a tree of that many notes.
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<int>("randomSize");
        QTest::newRow("example workspace") << QString(KBK_EXAMPLES "/workspace") << 0;
        QTest::newRow("welcome, English") << QString(KBK_EXAMPLES "/welcome/en") << 0;
        QTest::newRow("welcome, Russian") << QString(KBK_EXAMPLES "/welcome/ru") << 0;
        QTest::newRow("random tree with clones") << QString() << 80;
    }
    void markdownRoundTrip()
    {
        QFETCH(QString, workspace);
        QFETCH(int, randomSize);
        Tree tree;
        if (randomSize > 0) {
            // The generated tree gets a workspace like the examples have, notes.xml with img
            // beside it, so the rest of the test treats both alike.
            workspace = path("random");
            tree =
                canonical(sampleTree(workspace + "/img", 35, randomSize), workspace + "/notes.xml");
        } else {
            const Outcome read = merge::readTree(workspace + "/notes.xml", tree);
            QVERIFY2(read, qPrintable(read.reason));
        }
        QVERIFY(convert(workspace + "/notes.xml", path("out")));
        // The folder for the second database is made beforehand, apart from the source, so the
        // pictures land in an img folder of their own.
        QVERIFY(QDir().mkpath(path("back")));
        QVERIFY(convert(path("out"), path("back/notes.xml")));

        Tree back;
        const Outcome read = merge::readTree(path("back/notes.xml"), back);
        QVERIFY2(read, qPrintable(read.reason));
        QCOMPARE(dump(back), dump(tree));
        QStringList pictures;
        // Index 0 is the root, which has no text to look through.
        for (int i = 1; i < tree.size(); ++i)
            for (const auto& reference :
                 convert::pictureReferences(tree.notes[i].text, workspace + "/img"))
                pictures << reference.target;
        // The reference scan cannot see into sealed text, so the locked note's picture is added by
        // hand.
        if (randomSize > 0)
            pictures << "Locked/img0.png";
        for (const QString& picture : pictures)
            QCOMPARE(bytesOf(path("back/img/" + picture)), bytesOf(workspace + "/img/" + picture));
        // Nothing is left beside the folder.
        QCOMPARE(entries().filter("kbk"), QStringList());
    }

    // A metadata file that does not describe its folder is refused, whatever it names.
    void hostileMetadata_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("not JSON") << "garbage";
        QTest::newRow("another format") << "format";
        QTest::newRow("a file outside the folder") << "file";
        QTest::newRow("a picture from outside the folder") << "picture";
        QTest::newRow("a picture's target outside the image folder") << "target";
        QTest::newRow("an id twice") << "id";
        QTest::newRow("a parent named after its child") << "parent";
        QTest::newRow("a child left out") << "children";
    }
    void hostileMetadata()
    {
        QFETCH(QString, change);
        // The tree file and the pictures lie beside out and not in it. The paths leading outside
        // can thus name real files, and a refusal is not just a file that was not found.
        const Tree tree = canonical(sampleTree(path("img"), 8, 12), path("tree.xml"));
        convert::ExportOptions options;
        options.imageFolder = path("img");
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        const QString metadataPath = path("out/" + convert::folderMetadataName());
        QJsonObject metadata = QJsonDocument::fromJson(bytesOf(metadataPath)).object();
        QJsonArray notes = metadata["notes"].toArray();
        // toObject() returns a copy, so the changed note has to be put back into the array. The
        // array is a copy as well and goes back into the metadata after the changes.
        auto edit = [&](int at, const QString& key, const QJsonValue& value) {
            QJsonObject note = notes[at].toObject();
            note[key] = value;
            notes[at] = note;
        };
        // The search has no end check; it relies on the sample tree, where note n1 always has a
        // picture.
        int withPicture = 0;
        while (!notes[withPicture].toObject().contains("pictures"))
            ++withPicture;
        const QJsonObject picture =
            notes[withPicture].toObject()["pictures"].toArray()[0].toObject();
        int withChildren = 0;
        while (!notes[withChildren].toObject().contains("children"))
            ++withChildren;
        // Each row changes one thing and leaves the rest as exported, so that thing alone must
        // cause the refusal. For "parent" the first note is placed below the last one listed, and
        // for "children" a note loses the list that its children still point to.
        if (change == "format")
            metadata["format"] = "something-else";
        else if (change == "file")
            edit(0, "file", "../tree.xml");
        else if (change == "picture")
            edit(withPicture, "pictures",
                 QJsonArray{
                     QJsonObject{{"file", "../img/n1/img0.png"}, {"target", picture["target"]}}});
        else if (change == "target")
            edit(
                withPicture, "pictures",
                QJsonArray{QJsonObject{{"file", picture["file"]}, {"target", "../../escape.png"}}});
        else if (change == "id")
            edit(1, "id", notes[0].toObject()["id"]);
        else if (change == "parent")
            edit(0, "parent", notes[notes.size() - 1].toObject()["id"]);
        else if (change == "children")
            edit(withChildren, "children", QJsonArray());
        metadata["notes"] = notes;
        QFile file(metadataPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // JSON that breaks off in the middle replaces the whole file; the other rows write the
        // edited metadata.
        file.write(change == "garbage" ? QByteArray("{\"notes\": [")
                                       : QJsonDocument(metadata).toJson());
        file.close();
        const convert::ExportedFolder back = convert::readExportedFolder(path("out"));
        QVERIFY(!back.ok);
        // A refusal must also say why.
        QVERIFY(!back.reason.isEmpty());
    }

    void markdownFolderLayout()
    {
        // Two notes are enough to show the layout: a note is a file, its children go into a folder
        // named like it, and the colon in "Day: one" becomes "_".
        Tree tree = Tree::empty();
        Note note;
        note.name = note.id = "Trip";
        note.view = "md";
        note.text = "Trip\nSee ![image](Trip/img0.png)";
        writePicture(path("img/Trip/img0.png"), qRgb(9, 9, 9));
        const int trip = tree.add(note, 0);
        note.name = note.id = "Day: one";
        note.text = "Day: one";
        const int day = tree.add(note, trip);
        // The second place of the day at the top makes no second file: the list below has it only
        // under Trip.
        tree.children[0].append(day);
        convert::ExportOptions options;
        options.imageFolder = path("img");
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        QCOMPARE(filesBelow(path("out")), (QStringList{"Trip.md", "Trip/Day_ one.md", "img0.png",
                                                       convert::folderMetadataName()}));
        // The picture moves next to the note that shows it, so the link loses its folder:
        // Trip/img0.png becomes img0.png.
        QCOMPARE(QString::fromUtf8(bytesOf(path("out/Trip.md"))), "Trip\nSee ![image](img0.png)");
    }

    void existingOutput()
    {
        // Straight from sampleTree, since nothing is compared with a tree read back.
        const Tree tree = sampleTree(path("img"), 1, 3);
        convert::ExportOptions options;
        QDir().mkpath(path("out"));
        // Opening for writing creates the file, and the temporary object closes it at the end of
        // the statement.
        QFile(path("out/mine.txt")).open(QIODevice::WriteOnly);
        QVERIFY(!convert::exportMarkdownFolder(tree, path("out"), options).ok);
        QVERIFY(QFile::exists(path("out/mine.txt")));
        QFile(path("page.html")).open(QIODevice::WriteOnly);
        QVERIFY(!convert::exportHtml(tree, path("page.html"), options).ok);
        // Still zero bytes: a refused export does not touch the file.
        QCOMPARE(QFileInfo(path("page.html")).size(), 0);

        options.force = true;
        // With force the folder is replaced as a whole and not merged, so the foreign file in it
        // disappears.
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        QVERIFY(!QFile::exists(path("out/mine.txt")));
        QVERIFY(convert::exportHtml(tree, path("page.html"), options).ok);
        QVERIFY(QFileInfo(path("page.html")).size() > 0);
        QCOMPARE(entries(), (QStringList{"img", "out", "page.html"}));
    }

    void cancel()
    {
        const Tree tree = sampleTree(path("img"), 2, 200);
        convert::ExportOptions options;
        int calls = 0;
        // Answers yes to the first call and no to the second. A count of exactly 2 afterwards
        // shows that the export did not ask again after the no.
        options.progress = [&](int, int) { return ++calls < 2; };
        const convert::ExportResult result =
            convert::exportMarkdownFolder(tree, path("out"), options);
        QVERIFY(result.cancelled);
        QVERIFY(!result.ok);
        QCOMPARE(calls, 2);
        // What was written before the stop is gone; only the pictures made by sampleTree remain.
        QCOMPARE(entries(), QStringList{"img"});
    }

    // What a folder's metadata says of a note comes back as it was, whatever characters its
    // values hold.
    void metadataValues()
    {
        Tree tree = Tree::empty();
        Note note;
        note.id = "Say_\"hi\"";
        // Characters that need escaping in JSON, a control character among them. The tree does not
        // go through canonical(), because XML 1.0 cannot hold U+0001.
        note.name = "Say \"hi\" \\ there\ttab \u0001 \u041f\u043b\u0430\u043d";
        // The first line differs from the name, so the name cannot be rebuilt from the text and
        // has to come from the metadata.
        note.text = "Other first line\nand a second";
        note.view = "md";
        // 0.1 has no exact binary form, and 1e21 below is past the largest 64-bit integer, about
        // 9.2e18; both must survive being written as text.
        note.time = 0.1;
        note.cost = -7;
        tree.add(note, 0);
        note.id = note.name = "Plain";
        note.text = "Plain";
        note.view.clear();
        note.time = 1e21;
        note.cost = 0;
        tree.add(note, 0);
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), {}).ok);
        const convert::ExportedFolder back = convert::readExportedFolder(path("out"));
        QVERIFY2(back.ok, qPrintable(back.reason));
        QCOMPARE(dump(back.tree), dump(tree));
    }

    // A file that cannot be written fails the whole export, names the file and leaves nothing
    // behind.
    void failedWrite()
    {
        Tree tree = sampleTree(path("img"), 4, 300);
        Note odd;
        odd.id = odd.name = "Odd";
        odd.text = "Odd\n![image](Odd/odd.png)";
        writePicture(path("img/Odd/odd.png"), qRgb(4, 5, 6));
        tree.add(odd, tree.children[0].first());
        convert::ExportOptions options;
        options.imageFolder = path("img");
        // Makes reading this one picture fail from its first byte; the other files are read as
        // usual.
        filefaults::failReadPast("odd.png", 0);
        const convert::ExportResult result =
            convert::exportMarkdownFolder(tree, path("out"), options);
        // Confirms that the export really met the fault, so the failure below is the one intended.
        QVERIFY(filefaults::readFaultHit());
        filefaults::failReadPast({}, 0);
        QVERIFY(!result.ok);
        // A failure and a cancel are told apart in the result, though neither is ok.
        QVERIFY(!result.cancelled);
        QVERIFY2(result.reason.contains("odd.png"), qPrintable(result.reason));
        QCOMPARE(entries(), QStringList{"img"});
    }

    void branch()
    {
        const Tree tree = canonical(sampleTree(path("img"), 3, 40), path("tree.xml"));
        const int top = tree.children[0].first();
        convert::ExportOptions options;
        options.imageFolder = path("img");
        // The branch is named by the note's id with a number after "#".
        options.branch = tree.notes[top].id + "#1";
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        const convert::ExportedFolder back = convert::readExportedFolder(path("out"));
        QVERIFY(back.ok);
        // The exported note becomes the single top note, whatever else stood beside it in the
        // tree.
        QCOMPARE(back.tree.children[0].size(), 1);
        // Compares the note's values, not its index, which may differ in the smaller tree.
        QCOMPARE(back.tree.notes[back.tree.children[0][0]], tree.notes[top]);
        // A branch that no note answers to is an error and not an empty export.
        options.branch = "nothing";
        QVERIFY(!convert::exportMarkdownFolder(tree, path("out2"), options).ok);
    }

    // The page is well-formed, every note's title stands in a heading, every picture inside
    // the page.
    void html()
    {
        // Thirty notes and the locked one; with the root the tree's size is 32.
        const Tree tree = canonical(sampleTree(path("img"), 4, 30), path("tree.xml"));
        convert::ExportOptions options;
        options.imageFolder = path("img");
        const convert::ExportResult result = convert::exportHtml(tree, path("page.html"), options);
        QVERIFY2(result.ok, qPrintable(result.text()));
        QVERIFY(result.clones > 0);

        QFile file(path("page.html"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QSet<QString> headings;
        QStringList sources;
        int links = 0;
        // The loop also ends at the first error, which is why hasError() is checked after it.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // Reading a heading with its child elements moves the reader past them, so a link
            // inside a heading is not counted among the links.
            const QString name = xml.name().toString();
            if (name == "img")
                sources << xml.attributes().value("src").toString();
            else if (name == "a" && xml.attributes().value("href").startsWith('#'))
                ++links;
            else if (name.size() == 2 && name[0] == 'h' && name[1].isDigit())
                headings.insert(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        QVERIFY2(!xml.hasError(),
                 qPrintable(xml.errorString() + " at line " + QString::number(xml.lineNumber())));
        for (int i = 1; i < tree.size(); ++i)
            QVERIFY2(headings.contains(tree.notes[i].name.trimmed()),
                     qPrintable(tree.notes[i].name));
        QVERIFY(!sources.isEmpty());
        // A data address holds the picture itself, so the page needs no files beside it.
        for (const QString& source : sources)
            QVERIFY(source.startsWith("data:image/png;base64,"));
        // One link for each note would not be enough: there are 31 notes, and the count must be
        // above 32.
        QVERIFY(links > tree.size());
    }

    void pdf()
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // The external tool is needed to read the text back, so without it the test is skipped and
        // does not fail.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Tree tree = canonical(sampleTree(path("img"), 5, 24), path("tree.xml"));
        convert::ExportOptions options;
        options.imageFolder = path("img");
        const convert::ExportResult result = convert::exportPdf(tree, path("book.pdf"), options);
        QVERIFY2(result.ok, qPrintable(result.text()));
        QProcess process;
        // "-raw" keeps the text in the order it has in the file, and "-" sends it to standard
        // output.
        process.start(pdftotext, {"-raw", path("book.pdf"), "-"});
        QVERIFY(process.waitForFinished());
        const QString text = QString::fromUtf8(process.readAllStandardOutput()).simplified();
        // The longest title is 200 letters without a blank and does not fit on a line, so 40
        // letters are compared. simplified() on both sides makes line breaks and runs of blanks
        // equal.
        for (int i = 1; i < tree.size(); ++i)
            QVERIFY2(text.contains(tree.notes[i].name.left(40).simplified()),
                     qPrintable(tree.notes[i].name));
        QVERIFY(text.contains("Contents"));
    }

    // The protected note's text leaves only sealed, unless its password opens it.
    void protectedNotes()
    {
        const Tree tree = canonical(sampleTree(path("img"), 6, 6), path("tree.xml"));
        // No password callback is set for the first round, so the locked note has to stay closed
        // in all four formats.
        convert::ExportOptions options;
        options.imageFolder = path("img");
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        QVERIFY(convert::exportHtml(tree, path("page.html"), options).ok);
        QVERIFY(convert::exportOpml(tree, path("tree.opml"), options).ok);
        QVERIFY(convert::exportPdf(tree, path("book.pdf"), options).ok);
        QStringList outputs = filesBelow(path("out"));
        // The paths are relative to the exported folder; the prefix makes them relative to the
        // temporary one, like the three single files.
        for (QString& file : outputs)
            file.prepend("out/");
        outputs << "page.html"
                << "tree.opml"
                << "book.pdf";
        for (const QString& file : outputs)
            QVERIFY2(!bytesOf(path(file)).contains(secret.toUtf8()), qPrintable(file));
        // The locked note is not left out: its title still appears, in the folder and on the page.
        QVERIFY(bytesOf(path("out/Locked.md")).contains("Locked\n\n"));
        QVERIFY(bytesOf(path("page.html")).contains(">Locked</h1>"));

        // The folder keeps the sealed text, and the picture of the note.
        const convert::ExportedFolder back = convert::readExportedFolder(path("out"));
        QVERIFY(back.ok);
        QCOMPARE(dump(back.tree), dump(tree));
        QVERIFY(std::any_of(back.pictures.begin(), back.pictures.end(), [](const auto& picture) {
            return picture.target == "Locked/img0.png";
        }));

        // Counts the questions: the one protected note must be asked about once for each export,
        // however often the export needs its text.
        int asked = 0;
        options.password = [&](const Note& note) {
            ++asked;
            return note.id == "locked" ? password : QString();
        };
        // The outputs of the first round are still there, so without force these exports would be
        // refused.
        options.force = true;
        QVERIFY(convert::exportHtml(tree, path("page.html"), options).ok);
        QCOMPARE(asked, 1);
        QVERIFY(bytesOf(path("page.html")).contains(secret.toUtf8()));
        asked = 0;
        QVERIFY(convert::exportPdf(tree, path("book.pdf"), options).ok);
        QCOMPARE(asked, 1);
        QVERIFY(convert::exportMarkdownFolder(tree, path("out"), options).ok);
        QVERIFY(bytesOf(path("out/Locked.md")).contains(secret.toUtf8()));
        // The file now shows the text in the clear, yet reading the folder gives the sealed text
        // and the flag as they were in the tree.
        QCOMPARE(dump(convert::readExportedFolder(path("out")).tree), dump(tree));
    }

    void opml()
    {
        const Tree tree = canonical(sampleTree(path("img"), 7, 20), path("tree.xml"));
        convert::ExportOptions options;
        QVERIFY(convert::exportOpml(tree, path("tree.opml"), options).ok);
        QFile file(path("tree.opml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // A set, so notes with equal titles count once; the check is that each title occurs, not
        // how often.
        QSet<QString> titles;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"outline")
                titles.insert(xml.attributes().value("text").toString());
        QVERIFY(!xml.hasError());
        for (int i = 1; i < tree.size(); ++i)
            QVERIFY(titles.contains(tree.notes[i].name));
    }
};

// Unlike the import tests, this program is not started as a guiless one, since laying out pages
// uses fonts and painting.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
