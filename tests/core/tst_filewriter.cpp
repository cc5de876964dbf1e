/*
 * Tests how a file is written and how an existing one is replaced through a temporary file beside
 * it. One part feeds bytes to a device that runs full and checks the reason given and the bytes
 * taken. Another makes each step of a replacement fail in turn and checks that the folder then
 * holds one whole file, old or new, or none if there was none. The rest covers a folder that takes
 * no new files, which leftover temporaries may be deleted, and a target that is a symbolic link.
 * The injected fault is state shared by the whole program, so it is reset after each test.
 */
#include "filefaults.h"
#include "filewriter.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

namespace
{

// Takes bytes until it has taken its limit, then takes a part of a piece and fails, as a disk
// that fills up does.
class FailDevice : public QIODevice
{
public:
    // Opened at once, as QIODevice refuses writes while closed. In the initialiser the name in
    // brackets is the parameter, not the field.
    explicit FailDevice(qint64 limit) : limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // With a limit of 7 and 10 bytes offered, the first call takes 7 and returns 7; a call with
    // the other 3 finds no room and returns -1. A caller must therefore go on after a short count
    // to learn the reason.
    qint64 writeData(const char* bytes, qint64 size) override
    {
        const qint64 room = limit - data.size();
        if (room <= 0) {
            // The expected reasons quote this text in brackets, so the two have to change
            // together.
            setErrorString("No space left on device");
            return -1;
        }
        const qint64 taken = qMin(room, size);
        data.append(bytes, taken);
        return taken;
    }

private:
    qint64 limit;
};

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover temporary cannot escape the checks. Sorting by
    // name gives the lists a fixed order to compare.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestFileWriter : public QObject
{
    Q_OBJECT
private slots:
    // A failed check leaves its test function early, so the fault is reset here and not there. The
    // steps are counted from 1, so 0 stands for none of them.
    void cleanup() { filefaults::failNthStep(0); }
    void deviceFailingAfterBytes_data();
    void deviceFailingAfterBytes();
    void everyFailingStepLeavesOneWholeFile_data();
    void everyFailingStepLeavesOneWholeFile();
    void folderRefusingFiles();
    void strayTemporariesOfOurOwnOnly_data();
    void strayTemporariesOfOurOwnOnly();
    void symbolicLinkStaysALink();
};

void TestFileWriter::deviceFailingAfterBytes_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason"); // empty: all written

    const qint64 piece = 1 << 20;
    QTest::newRow("room for all") << 3 * piece << 3 * piece << QString();
    QTest::newRow("nothing fits")
        << qint64(0) << qint64(10)
        << "only 0 of 10 bytes could be written (No space left on device)";
    QTest::newRow("short in the first piece")
        << qint64(7) << qint64(10)
        << "only 7 of 10 bytes could be written (No space left on device)";
    // Room for 1048581 of 2097152 bytes: the first piece of 1048576 fits whole and the second is
    // cut after 5. The count in the reason must cover all pieces, not the last alone.
    QTest::newRow("short in a later piece")
        << piece + 5 << 2 * piece
        << QString("only %1 of %2 bytes could be written (No space left on device)")
               .arg(piece + 5)
               .arg(2 * piece);
}

void TestFileWriter::deviceFailingAfterBytes()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QFETCH(QString, reason);

    QByteArray bytes(size, 'x');
    // A changing letter at every 997th byte tells the pieces apart, as 1048576 is no multiple of
    // 997. A piece left out, repeated or written in the wrong order then shows in the comparison.
    for (qint64 i = 0; i < size; i += 997)
        bytes[i] = char('a' + i % 26);
    FailDevice device(limit);
    const filewriter::Result result = filewriter::writeAll(device, bytes);
    QCOMPARE(result.ok, reason.isEmpty());
    QCOMPARE(result.reason, reason);
    // What arrived must be the exact beginning of the bytes, up to the limit or the end, whichever
    // comes first.
    QCOMPARE(device.data, bytes.left(qMin(limit, size)));
}

void TestFileWriter::everyFailingStepLeavesOneWholeFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<qint64>("size");
    QTest::newRow("new file") << false << qint64(100);
    QTest::newRow("replaced file") << true << qint64(100);
    // Three pieces of 1 << 20 bytes, so the fault also falls between two pieces, when the
    // temporary file is half written.
    QTest::newRow("replaced by several pieces") << true << qint64(3 << 20);
}

void TestFileWriter::everyFailingStepLeavesOneWholeFile()
{
    QFETCH(bool, existing);
    QFETCH(qint64, size);

    Workspace ws;
    const QString path = ws.path("file.xml");
    const QByteArray old = "the old file\n";
    const QByteArray fresh(size, 'n');
    int steps = 0;
    // Makes step 1 fail, then step 2 and so on, until a run ends without reaching the fault. That
    // run is the one that must succeed, and n - 1 is then the number of steps there are.
    for (int n = 1;; ++n) {
        // Each round starts from the same state, as a round failing after the rename leaves the
        // new file behind.
        QFile::remove(path);
        if (existing) {
            ws.write("file.xml", old);
            // Without read rights for others, these differ from what a new file is expected to get
            // below, so permissions that were not carried over are noticed.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        filefaults::failNthStep(n);
        const filewriter::Result result = filewriter::replaceFile(path, fresh);
        if (!filefaults::faultHit()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(Workspace::read(path), fresh);
            // The old file's permissions, or the usual ones; never the temporary file's.
            const QFile::Permissions bits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFileInfo(path).permissions() & bits,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         (existing ? QFile::Permissions() : QFile::ReadOther));
            steps = n - 1;
            break;
        }
        QVERIFY2(!result.ok, qPrintable(QString("step %1").arg(n)));
        QVERIFY2(result.reason.contains("injected fault"), qPrintable(result.reason));
        // Failed before the rename: the old file, or none; after it: the new one, said so.
        const QByteArray now = QFile::exists(path) ? Workspace::read(path) : QByteArray();
        if (result.renamed)
            QCOMPARE(now, fresh);
        else
            QCOMPARE(now, existing ? old : QByteArray());
        // After a failure the folder holds the file itself or nothing; a temporary left behind
        // would be an extra name in the list.
        QCOMPARE(filesIn(ws.path(".")),
                 QFile::exists(path) ? QStringList{"file.xml"} : QStringList());
    }
    // Each piece written, the flush, the sync, the close, the rename and the folder's sync.
    QCOMPARE(steps, int((size + (1 << 20) - 1) / (1 << 20)) + 5);
}

void TestFileWriter::folderRefusingFiles()
{
    Workspace ws;
    ws.write("data/file.xml", "old");
    FolderRefusingFiles folder(ws.path("data"));
    if (!folder.refuses())
        QSKIP("this file system lets the folder take new files");
    const filewriter::Result result = filewriter::replaceFile(ws.path("data/file.xml"), "new");
    QVERIFY(!result.ok);
    // Only the beginning is fixed; what follows the colon may differ between systems.
    QVERIFY2(result.reason.startsWith("could not create a temporary file beside it: "),
             qPrintable(result.reason));
    QVERIFY(!result.renamed);
    QCOMPARE(Workspace::read(ws.path("data/file.xml")), QByteArray("old"));
}

void TestFileWriter::strayTemporariesOfOurOwnOnly_data()
{
    // The names to be removed are built alike: the target's full name, ".kbk-tmp-", then exactly
    // six letters or digits and nothing more. The other rows each break one part of that and must
    // stay.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // A person's own copies, however much they look like a temporary file.
    QTest::newRow("a backup of one's own") << "notes.xml"
                                           << "notes.xml.backup" << false;
    QTest::newRow("a copy before a change") << "notes.xml"
                                            << "notes.xml.before" << false;
    QTest::newRow("the tree document's copy") << "settings.json"
                                              << "settings.json.backup" << false;
    QTest::newRow("six lower-case letters and digits") << "temp.xml"
                                                       << "temp.xml.abc123" << false;
    QTest::newRow("six mixed letters and digits") << "notes.xml"
                                                  << "notes.xml.AbC12z" << false;
    QTest::newRow("an editor's copy") << "notes.xml"
                                      << "notes.xml~" << false;
    // Names near the program's own that it never makes.
    QTest::newRow("five after the marker") << "notes.xml"
                                           << "notes.xml.kbk-tmp-AbC12" << false;
    QTest::newRow("seven after the marker") << "notes.xml"
                                            << "notes.xml.kbk-tmp-AbC12z9" << false;
    QTest::newRow("a dash after the marker") << "notes.xml"
                                             << "notes.xml.kbk-tmp-Ab-12z" << false;
    QTest::newRow("more after the name") << "notes.xml"
                                         << "notes.xml.kbk-tmp-AbC12z.bak" << false;
    QTest::newRow("another file's") << "notes.xml"
                                    << "other.xml.kbk-tmp-AbC12z" << false;
    QTest::newRow("no dot before the marker") << "notes.xml"
                                              << "notes.xmlkbk-tmp-AbC12z" << false;
    // What a replacement killed half-way leaves.
    QTest::newRow("the database's") << "notes.xml"
                                    << "notes.xml.kbk-tmp-AbC12z" << true;
    QTest::newRow("the backup's") << "temp.xml"
                                  << "temp.xml.kbk-tmp-abc123" << true;
    QTest::newRow("the tree document's") << "settings.json"
                                         << "settings.json.kbk-tmp-QwErTy" << true;
}

void TestFileWriter::strayTemporariesOfOurOwnOnly()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(bool, removed);

    Workspace ws;
    ws.write(target, "old");
    ws.write(name, "x");
    // A replacement leaves nothing of its own and touches nothing else.
    QVERIFY(filewriter::replaceFile(ws.path(target), "new").ok);
    // The list comes sorted by name, so a new row needs a name that sorts after its target, as
    // "notes.xml~" does after "notes.xml".
    QCOMPARE(filesIn(ws.path(".")), QStringList({target, name}));
    // Takes the path of the target, not of the folder, since the target's name decides which
    // temporaries belong to it.
    filewriter::removeStrayTemporaries(ws.path(target));
    QCOMPARE(filesIn(ws.path(".")), removed ? QStringList{target} : QStringList({target, name}));
}

// A database kept elsewhere (a synchronised folder) and linked into the workspace.
void TestFileWriter::symbolicLinkStaysALink()
{
#ifdef Q_OS_UNIX
    Workspace ws;
    ws.write("elsewhere/db.xml", "old");
    QVERIFY(QFile::link(ws.path("elsewhere/db.xml"), ws.path("db.xml")));
    QVERIFY(filewriter::replaceFile(ws.path("db.xml"), "new").ok);
    // A rename onto the link's own path would put a plain file in its place and leave the linked
    // file old. This check and the next one catch both halves of that.
    QVERIFY(QFileInfo(ws.path("db.xml")).isSymLink());
    QCOMPARE(Workspace::read(ws.path("elsewhere/db.xml")), QByteArray("new"));
#else
    QSKIP("symbolic links need rights on this system");
#endif
}

QTEST_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
