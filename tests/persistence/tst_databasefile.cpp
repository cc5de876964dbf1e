#include "databasefile.h"
#include "filefaults.h"
#include "testsupport.h"

#include <QTest>

#include <tinyxml2.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{

const QByteArray oldTree =
    "<task name=\"root\">\n    <task name=\"A\" id=\"a\" flags=\"5\"/>\n</task>\n";
const QByteArray newTree =
    "<task name=\"root\">\n    <task name=\"B\" id=\"b\" flags=\"5\"/>\n</task>\n";
// Longer than the pieces files are compared in; and the same with one byte changed near its
// end, where a comparison that stopped early would miss it.
const QByteArray largeTree = QByteArray("<task name=\"a\"/>\n").repeated(20000);
QByteArray changedNearEnd(QByteArray bytes)
{
    bytes[bytes.size() - 5] = 'b';
    return bytes;
}

} // namespace

class TestDatabaseFile : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { filefaults::failNthStep(0); }
    void saveSequenceAtEveryFault();
    void verifyTakesWhatTheReaderTakes_data();
    void verifyTakesWhatTheReaderTakes();
    void pipesAreNotRead();
    void databaseHoldsTheSameText_data();
    void databaseHoldsTheSameText();
    void backupWithOtherTextIsKept_data();
    void backupWithOtherTextIsKept();
    void backupRecordsWhatItWasWrittenAgainst_data();
    void backupRecordsWhatItWasWrittenAgainst();
};

// The steps of a full save, the backup and then the database, with each step failing in turn:
// each file is its old or its new whole self, and the time recorded is the file's own.
void TestDatabaseFile::saveSequenceAtEveryFault()
{
    for (int n = 1;; ++n) {
        Workspace ws;
        settings.database = ws.path("db.xml");
        settings.temp_path = ws.path("temp.xml");
        ws.write("db.xml", oldTree);
        ws.write("temp.xml", oldTree);
        ws.write("db.xml.kbk-tmp-Ab12Cd", "a temporary file left by a kill");
        ws.write("db.xml.Ab12Cd", "a copy of the user's own");
        persistence::DatabaseFile files(settings.database, settings.temp_path);

        filefaults::failNthStep(n);
        persistence::Result result = files.writeBackup(newTree, true, stampOf(settings.database));
        if (result)
            result = files.replaceDatabase(newTree);
        const bool hit = filefaults::faultHit();
        filefaults::failNthStep(0);

        const QByteArray db = Workspace::read(settings.database);
        const QByteArray backup = Workspace::read(settings.temp_path);
        const QString step = QString("step %1: %2").arg(n).arg(result.reason);
        QVERIFY2(db == oldTree || db == newTree, qPrintable(step));
        QVERIFY2(backup == oldTree || backup == newTree, qPrintable(step));
        // The new file's stamp is the program's own once it has the name, confirmed or not.
        QVERIFY2(result.renamed == (db == newTree), qPrintable(step));
        if (!hit) {
            QVERIFY2(result.ok, qPrintable(step));
            QCOMPARE(db, newTree);
            QVERIFY(files.databaseHolds(newTree));
            QVERIFY(!QFile::exists(ws.path("db.xml.kbk-tmp-Ab12Cd")));
            QVERIFY(QFile::exists(ws.path("db.xml.Ab12Cd")));
            QVERIFY(QFile::exists(ws.path("temp.stamp")));
            QCOMPARE(n, 19);
            return;
        }
        // A fault in the backup's record costs the record alone: the save goes on.
        if (result.ok) {
            QVERIFY2(!QFile::exists(ws.path("temp.stamp")), qPrintable(step));
            QVERIFY2(!files.backupMadeAgainst(), qPrintable(step));
            QCOMPARE(db, newTree);
            continue;
        }
        QVERIFY2(!result.ok, qPrintable(step));
        QCOMPARE(result.databaseTouched(), db == newTree);
        QVERIFY(QFile::exists(ws.path("db.xml.kbk-tmp-Ab12Cd")));
    }
}

void TestDatabaseFile::verifyTakesWhatTheReaderTakes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::newRow("a tree") << oldTree << 0;
    // tinyxml2 alone stops at a stray end tag without an error and keeps the part before it.
    QTest::newRow("stray end tag") << QByteArray("<task name=\"root\"/></task><task name=\"x\"/>")
                                   << int(tinyxml2::XML_ERROR_PARSING);
    QTest::newRow("two top elements")
        << QByteArray("<task/><task/>") << int(tinyxml2::XML_ERROR_PARSING);
    QTest::newRow("cut short") << oldTree.left(oldTree.size() - 4)
                               << int(tinyxml2::XML_ERROR_PARSING_ELEMENT);
}

void TestDatabaseFile::verifyTakesWhatTheReaderTakes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);

    Workspace ws;
    settings.database = ws.path("db.xml");
    ws.write("db.xml", newTree);
    const persistence::Result result =
        persistence::DatabaseFile(settings.database, settings.temp_path).replaceDatabase(bytes);
    QCOMPARE(result.ok, error == 0);
    QCOMPARE(result.xmlError, error);
    QCOMPARE(Workspace::read(settings.database), error == 0 ? bytes : newTree);
}

// A pipe put in place of the database or the backup would hold a save for ever if read.
void TestDatabaseFile::pipesAreNotRead()
{
#ifdef Q_OS_UNIX
    Workspace ws;
    settings.database = ws.path("db.xml");
    settings.temp_path = ws.path("temp.xml");
    QCOMPARE(::mkfifo(QFile::encodeName(settings.database).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(settings.temp_path).constData(), 0600), 0);
    persistence::DatabaseFile files(settings.database, settings.temp_path);
    files.checkBackupBeforeRead();
    QVERIFY(!files.databaseHolds(newTree));
#else
    QSKIP("no named pipes here");
#endif
}

void TestDatabaseFile::databaseHoldsTheSameText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("holds");
    const QByteArray changedLate = changedNearEnd(largeTree);

    QTest::newRow("equal") << newTree << newTree << true;
    QTest::newRow("different") << oldTree << newTree << false;
    QTest::newRow("file longer") << newTree + "\n" << newTree << false;
    QTest::newRow("file shorter") << newTree.chopped(1) << newTree << false;
    QTest::newRow("empty file") << QByteArray() << newTree << false;
    QTest::newRow("line ends of the file differ")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n") << true;
    QTest::newRow("line ends of the bytes differ")
        << QByteArray("a\nb\n") << QByteArray("a\r\nb\n") << true;
    QTest::newRow("line ends moved, same size")
        << QByteArray("a\r\n\n") << QByteArray("a\n\r\n") << true;
    QTest::newRow("a carriage return alone") << QByteArray("a\rx") << QByteArray("a\nx") << false;
    QTest::newRow("large, equal") << largeTree << largeTree << true;
    QTest::newRow("large, changed near the end") << changedLate << largeTree << false;
    QTest::newRow("large, other line ends")
        << QByteArray(largeTree).replace("\n", "\r\n") << largeTree << true;
}

// The full save compares the new tree with the database file; line ends written either way
// count as the same text.
void TestDatabaseFile::databaseHoldsTheSameText()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, holds);

    Workspace ws;
    settings.database = ws.path("db.xml");
    ws.write("db.xml", file);
    QCOMPARE(persistence::DatabaseFile(settings.database, settings.temp_path).databaseHolds(bytes),
             holds);
}

void TestDatabaseFile::backupWithOtherTextIsKept_data()
{
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QByteArray>("database");
    QTest::addColumn<bool>("kept");
    const QByteArray changedLate = changedNearEnd(largeTree);

    QTest::newRow("the same") << oldTree << oldTree << false;
    QTest::newRow("the same text, other line ends")
        << QByteArray(oldTree).replace("\n", "\r\n") << oldTree << false;
    QTest::newRow("other text") << newTree << oldTree << true;
    QTest::newRow("longer") << oldTree + "\n" << oldTree << true;
    QTest::newRow("large, the same") << largeTree << largeTree << false;
    QTest::newRow("large, changed near the end") << changedLate << largeTree << true;
    QTest::newRow("no database") << oldTree << QByteArray() << true;
}

// Before a read, a backup whose text the database file does not hold is marked, and the next
// backup write keeps it under another name.
void TestDatabaseFile::backupWithOtherTextIsKept()
{
    QFETCH(QByteArray, backup);
    QFETCH(QByteArray, database);
    QFETCH(bool, kept);

    Workspace ws;
    settings.database = ws.path("db.xml");
    settings.temp_path = ws.path("temp.xml");
    ws.write("temp.xml", backup);
    if (!database.isNull())
        ws.write("db.xml", database);
    persistence::DatabaseFile files(settings.database, settings.temp_path);
    files.checkBackupBeforeRead();
    const persistence::BackupResult result =
        files.writeBackup(QByteArray("<task name=\"other\"/>\n"), false, {});
    QVERIFY(result);
    QCOMPARE(!result.keptAs.isEmpty(), kept);
    if (kept)
        QCOMPARE(Workspace::read(result.keptAs), backup);
}

void TestDatabaseFile::backupRecordsWhatItWasWrittenAgainst_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("told");
    QTest::newRow("as written") << "nothing" << true;
    QTest::newRow("written again without the record") << "backup rewritten" << false;
    QTest::newRow("no record") << "record removed" << false;
    QTest::newRow("a record of another database") << "other database" << false;
    QTest::newRow("a broken record") << "record broken" << false;
    QTest::newRow("written before the database was there") << "no database" << false;
}

// The stamp of the database file that the backup's tree came from is told only while the
// backup is the one written with it.
void TestDatabaseFile::backupRecordsWhatItWasWrittenAgainst()
{
    QFETCH(QString, then);
    QFETCH(bool, told);

    Workspace ws;
    settings.database = ws.path("db.xml");
    settings.temp_path = ws.path("temp.xml");
    ws.write("db.xml", oldTree);
    FileStamp against = stampOf(settings.database);
    if (then == "no database")
        against = {};
    persistence::DatabaseFile files(settings.database, settings.temp_path);
    QVERIFY(files.writeBackup(newTree, true, against));
    QCOMPARE(files.backupRecordPath(), ws.path("temp.stamp"));
    // The database changes meanwhile: the record still tells the stamp the backup came from.
    ws.write("db.xml", newTree + newTree);

    if (then == "backup rewritten") {
        QFile backup(settings.temp_path);
        QVERIFY(backup.open(QIODevice::Append));
        backup.write("\n");
    } else if (then == "record removed") {
        QVERIFY(QFile::remove(ws.path("temp.stamp")));
    } else if (then == "other database") {
        files.setPaths(ws.path("other.xml"), settings.temp_path);
    } else if (then == "record broken") {
        ws.write("temp.stamp", Workspace::read(ws.path("temp.stamp")).chopped(3));
    }
    const std::optional<FileStamp> madeAgainst = files.backupMadeAgainst();
    QCOMPARE(madeAgainst.has_value(), told);
    if (told) {
        QVERIFY(*madeAgainst == against);
        QVERIFY(*madeAgainst != stampOf(settings.database));
    }
}

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
