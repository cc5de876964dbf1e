/*
 * Tests how the global settings object reads and writes its JSON document. Each test makes a
 * Workspace, puts files into it, points settings.document_path at the document and calls read or
 * write; it then compares the returned status, the lines gathered in a Report, the fields of
 * settings or the bytes on disk. The tests share the one settings object, so the values it holds
 * before a call count as much as the document does.
 */
#include "filefaults.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonParseError>
#include <QTest>

namespace
{

// Qt's own text for the error, so that the expected messages hold whatever wording the Qt in use
// has.
QString jsonError(QJsonParseError::ParseError error)
{
    QJsonParseError e;
    e.error = error;
    return e.errorString();
}

// Creates the listed files, or folders for names ending in "/".
void createPaths(const Workspace& ws, const QStringList& names)
{
    for (const QString& name : names) {
        // QVERIFY returns from this helper only: after a failed mkpath the test is marked as
        // failed, but its body runs on.
        if (name.endsWith('/'))
            QVERIFY(QDir().mkpath(ws.path(name)));
        else
            ws.write(name, "x");
    }
}

// Reads a settings field by its JSON key, so that a data row can name the field it checks. A key
// missing from this list gives an invalid QVariant, so it must be added here before a row can use
// it.
QVariant field(const QString& name)
{
    if (name == "database")
        return settings.database;
    if (name == "img_dir")
        return settings.img_dir;
    if (name == "sync_script")
        return settings.sync_script;
    if (name == "start_id")
        return settings.start_id;
    if (name == "changed_id")
        return settings.changed_id;
    if (name == "watch_period")
        return settings.watch_period;
    if (name == "auto_save_period")
        return settings.auto_save_period;
    if (name == "auto_sync_period")
        return settings.auto_sync_period;
    if (name == "planned_time")
        return settings.planned_time;
    if (name == "elapsed_time")
        return settings.elapsed_time;
    return {};
}

const QByteArray allPaths =
    R"({"current": {"database": "db.xml", "sync_script": "sync.bat", "img_dir": "img"}})";

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readStatus_data();
    void readStatus();
    void readRules_data();
    void readRules();
    void writeBytesAndRoundTrip();
    void writeFailure_data();
    void writeFailure();
    void writeFailsAtEveryStep();
};

void TestSettings::readStatus_data()
{
    // An empty file and a missing one give different results, and an empty QByteArray cannot tell
    // them apart, hence a flag of its own.
    QTest::addColumn<bool>("hasDocument");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expectedBoxes");

    const QString db = " Not found.\n Check 'database' in doc.json";
    QTest::newRow("missing file")
        << false << QByteArray() << QStringList() << 1
        << QStringList{"warning | Error | doc.json not found. It will be created automaticly"};
    QTest::newRow("folder in place of the file")
        << false << QByteArray() << QStringList{"doc.json/"} << 2
        << QStringList{"critical | Error. cannot open  | doc.json is a folder; the tree document "
                       "must be a file."};
    QTest::newRow("empty file") << true << QByteArray() << QStringList() << 999
                                << QStringList{
                                       "critical | Error   | Error in doc.json at position 0\n" +
                                       jsonError(QJsonParseError::IllegalValue)};
    // Counting from 0, the comma is at 33 and the inner closing brace at 34; the position
    // reported, 35, is just past the brace that came where a key was due.
    QTest::newRow("broken JSON") << true << QByteArray(R"({"current": {"database": "db.xml",}})")
                                 << QStringList() << 999
                                 << QStringList{
                                        "critical | Error   | Error in doc.json at position 35\n" +
                                        jsonError(QJsonParseError::MissingObject)};
    // All three paths exist, yet the read fails: a database key outside "current" is not looked
    // at, so the message starts without a name.
    QTest::newRow("no current") << true << QByteArray(R"({"database": "db.xml"})")
                                << QStringList{"db.xml", "sync.bat", "img/"} << 3
                                << QStringList{"critical | Error !  | " + db};
    // The three paths are tested in this order and the first missing one decides.
    QTest::newRow("database missing") << true << allPaths << QStringList{"img/"} << 3
                                      << QStringList{"critical | Error !  | db.xml" + db};
    // The codes do not follow the order of the tests: the script is looked for second but gives 6,
    // the image folder third and gives 5.
    QTest::newRow("script missing")
        << true << allPaths << QStringList{"db.xml"} << 6
        << QStringList{
               "critical | Error !  | sync.bat Not found.\n Check 'sync_script' in doc.json"};
    QTest::newRow("image folder missing")
        << true << allPaths << QStringList{"db.xml", "sync.bat"} << 5
        << QStringList{"critical | Error !  | img Not found.\n Check 'img_dir' in doc.json"};
    QTest::newRow("all present") << true << allPaths << QStringList{"db.xml", "sync.bat", "img/"}
                                 << 0 << QStringList();
}

void TestSettings::readStatus()
{
    QFETCH(bool, hasDocument);
    QFETCH(QByteArray, document);
    QFETCH(QStringList, paths);
    QFETCH(int, status);
    QFETCH(QStringList, expectedBoxes);

    Workspace ws;
    ScriptedPrompt prompt;
    if (hasDocument)
        ws.write("doc.json", document);
    createPaths(ws, paths);
    const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 7));
    if (paths.contains("db.xml")) {
        QFile db(ws.path("db.xml"));
        QVERIFY(db.open(QIODevice::ReadWrite));
        // QFile::setFileTime needs the file to be open.
        QVERIFY(db.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    settings.document_path = "doc.json";

    Report report;
    QCOMPARE(settings.read(&report), status);
    QCOMPARE(reportLines(report), expectedBoxes);
    QVERIFY(prompt.shown.isEmpty());
    // The status is only returned; read itself does not store it in load_status.
    QCOMPARE(settings.load_status, Settings::NotRead);
    // The database's time is taken as soon as the database is found.
    const bool databaseFound = status == 0 || status == 5 || status == 6;
    // Codes 5 and 6 come from checks made after the database was found, so its time is already
    // set. In the row "no current" the file exists and has the stamp, but the time must stay
    // invalid.
    QCOMPARE(settings.database_time, databaseFound ? stamp : QDateTime());
}

// Each row gives a document and the value that one field must have after the read. The rule behind
// them: a value of the wrong type overwrites the field with 0, an empty string or false, while
// null or an absent key leaves the field as it was.
void TestSettings::readRules_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    auto row = [](const char* name, const QByteArray& current, const char* key,
                  const QVariant& expected) {
        QTest::newRow(name) << "{\"current\": {" + current + "}}" << QString::fromLatin1(key)
                            << expected;
    };
    row("int", R"("watch_period": 25)", "watch_period", 25);
    row("int max", R"("auto_sync_period": 2147483647)", "auto_sync_period", 2147483647);
    row("int min", R"("auto_sync_period": -2147483648)", "auto_sync_period", int(-2147483648LL));
    row("whole double", R"("watch_period": 1e3)", "watch_period", 1000);
    row("above int range", R"("watch_period": 3000000000)", "watch_period", 0);
    row("below int range", R"("watch_period": -2147483649)", "watch_period", 0);
    row("fraction", R"("watch_period": 2.5)", "watch_period", 0);
    row("int as string", R"("watch_period": "15")", "watch_period", 0);
    row("int as bool", R"("auto_sync_period": true)", "auto_sync_period", 0);
    row("int null keeps", R"("watch_period": null)", "watch_period", 10);
    row("int absent keeps", R"("database": "x")", "watch_period", 10);
    row("previous int kept", R"("auto_save_period": null)", "auto_save_period", 7);
    row("string", R"("database": "a b.xml")", "database", "a b.xml");
    row("string as number", R"("database": 5)", "database", "");
    row("string as array", R"("img_dir": ["a"])", "img_dir", "");
    row("string null keeps", R"("database": null)", "database", "prev.xml");
    row("string absent keeps", R"("watch_period": 1)", "database", "prev.xml");
    row("bool", R"("elapsed_time": true)", "elapsed_time", true);
    row("bool as number", R"("elapsed_time": 1)", "elapsed_time", false);
    // readRules sets planned_time to true first, so false here shows that the string replaced the
    // value and was not skipped.
    row("bool as string", R"("planned_time": "true")", "planned_time", false);
    row("bool null keeps", R"("planned_time": null)", "planned_time", true);
    // Splitting an empty string gives a list of one empty string, not an empty list; a number is
    // first taken as an empty string and so ends the same way.
    row("changed_id empty", R"("changed_id": "")", "changed_id", QStringList{""});
    row("changed_id double separator", R"("changed_id": "a#1;;b#2")", "changed_id",
        QStringList{"a#1", "", "b#2"});
    row("changed_id as number", R"("changed_id": 5)", "changed_id", QStringList{""});
    row("changed_id null keeps", R"("changed_id": null)", "changed_id", QStringList{"x#1"});

    QTest::newRow("top-level array")
        << QByteArray(R"([{"current": {"watch_period": 3}}])") << "watch_period" << QVariant(10);
    QTest::newRow("keys outside current")
        << QByteArray(R"({"watch_period": 3})") << "watch_period" << QVariant(10);
    QTest::newRow("current not an object")
        << QByteArray(R"({"current": [{"watch_period": 3}]})") << "watch_period" << QVariant(10);
}

void TestSettings::readRules()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    Workspace ws;
    ScriptedPrompt prompt;
    // As left by a previous document.
    settings.database = "prev.xml";
    // 7, true and x#1 are what the rows on null expect to find again. No line here sets
    // watch_period, so the rows that expect 10 need it to hold 10 before the read.
    settings.auto_save_period = 7;
    settings.planned_time = true;
    settings.changed_id = QStringList{"x#1"};
    ws.write("doc.json", document);
    settings.document_path = "doc.json";

    // The return value is left aside: the files that the documents name are not created, and the
    // fields must be filled all the same.
    settings.read();
    QCOMPARE(field(key), expected);
}

// Checks the exact bytes first, then that reading them gives the same fields. Among the values are
// non-Latin letters, a zero, a negative number and an empty entry in changed_id.
void TestSettings::writeBytesAndRoundTrip()
{
    Workspace ws;
    ScriptedPrompt prompt;
    settings.database = QString::fromUtf8("база.xml");
    settings.img_dir = "img";
    settings.start_id = "b#2";
    settings.auto_save_period = 30;
    settings.auto_sync_period = 0;
    settings.watch_period = -5;
    settings.changed_id = QStringList{"a#1", "", "b#2"};
    settings.sync_script = "sync.bat";
    settings.planned_time = false;
    settings.elapsed_time = true;
    settings.math_enabled = true; // never stored
    settings.document_path = ws.path("doc.json");
    // A longer document in its place must not leave a tail behind.
    ws.write("doc.json", QByteArray(1000, ' '));
    // Opened before the write and read after it: had write truncated the file in place, this
    // handle would no longer see the 1000 blanks.
    QFile previous(ws.path("doc.json"));
    QVERIFY(previous.open(QIODevice::ReadOnly));

    QVERIFY(settings.write());
    // Replaced, not rewritten in place: a reader that had the old file open still sees it whole.
    QCOMPARE(previous.readAll(), QByteArray(1000, ' '));
    // QJsonObject keeps its keys sorted, so the order here is alphabetical whatever order write
    // sets them in.
    const QByteArray expected = "{\n"
                                "    \"current\": {\n"
                                "        \"auto_save_period\": 30,\n"
                                "        \"auto_sync_period\": 0,\n"
                                "        \"changed_id\": \"a#1;;b#2\",\n"
                                "        \"database\": \"база.xml\",\n"
                                "        \"elapsed_time\": true,\n"
                                "        \"img_dir\": \"img\",\n"
                                "        \"planned_time\": false,\n"
                                "        \"start_id\": \"b#2\",\n"
                                "        \"sync_script\": \"sync.bat\",\n"
                                "        \"watch_period\": -5\n"
                                "    }\n"
                                "}\n";
    QCOMPARE(Workspace::read(ws.path("doc.json")), expected);
    QCOMPARE(QDir(ws.path(".")).entryList(QDir::Files), QStringList{"doc.json"});
    QVERIFY(prompt.shown.isEmpty());

    const Settings written = settings;
    // Without the reset the comparisons below would pass on values still in memory. The path is
    // taken from the copy, as read needs it.
    resetSettings();
    settings.document_path = written.document_path;
    settings.read();
    QCOMPARE(settings.database, written.database);
    QCOMPARE(settings.img_dir, written.img_dir);
    QCOMPARE(settings.start_id, written.start_id);
    QCOMPARE(settings.auto_save_period, written.auto_save_period);
    QCOMPARE(settings.auto_sync_period, written.auto_sync_period);
    QCOMPARE(settings.watch_period, written.watch_period);
    QCOMPARE(settings.changed_id, written.changed_id);
    QCOMPARE(settings.sync_script, written.sync_script);
    QCOMPARE(settings.planned_time, written.planned_time);
    QCOMPARE(settings.elapsed_time, written.elapsed_time);
    QCOMPARE(settings.math_enabled, false);
}

void TestSettings::writeFailure_data()
{
    QTest::addColumn<QString>("documentPath");
    // Permission bits do not stop root, so the path itself must be unwritable.
    QTest::newRow("parent is a file") << "blocker/doc.json";
    QTest::newRow("target is a folder") << "folder";
}

void TestSettings::writeFailure()
{
    QFETCH(QString, documentPath);

    Workspace ws;
    ScriptedPrompt prompt;
    ws.write("blocker", "keep");
    QVERIFY(QDir().mkpath(ws.path("folder")));
    settings.database = "db.xml";
    settings.document_path = documentPath;

    Report report;
    QVERIFY(!settings.write(&report));
    // The box's own line, then why.
    const QStringList lines = reportLines(report);
    QCOMPARE(lines.size(), 1);
    // The reason follows the last colon and line break. Its wording depends on the system, so the
    // test asks only that the line does not end there.
    QVERIFY2(lines[0].startsWith("critical | Error !  | db.xml Failed to save settings.json\n"
                                 "Could not write " +
                                 documentPath + ":\n") &&
                 !lines[0].endsWith(":\n"),
             qPrintable(lines[0]));
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(Workspace::read(ws.path("blocker")), QByteArray("keep"));
    QVERIFY(QDir(ws.path("folder")).isEmpty());
    // No temporary file is left next to the document.
    QCOMPARE(QDir(ws.path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"blocker", "folder"}));
}

// A disk that fails at any step of the replacement (a full disk, a write-back error at the
// sync) must never leave an empty or partial document reported as written.
void TestSettings::writeFailsAtEveryStep()
{
    Workspace ws;
    ScriptedPrompt prompt;
    settings.database = "db.xml";
    settings.document_path = "doc.json";
    ws.write("doc.json", "{\"current\": {\"database\": \"old.xml\"}}\n");
    const QByteArray old = Workspace::read(ws.path("doc.json"));
    // Fails step 1, then step 2 and so on, until a write finishes before its nth step is reached.
    // With four steps, rounds 1 to 4 would fail and round 5 would succeed and end the loop, so the
    // number of steps need not be known here.
    for (int n = 1;; ++n) {
        Report report;
        filefaults::failNthStep(n);
        const bool failed = !settings.write(&report);
        const QByteArray now = Workspace::read(ws.path("doc.json"));
        if (!filefaults::faultHit()) {
            QVERIFY(!failed);
            QVERIFY(now.contains("\"database\": \"db.xml\""));
            break;
        }
        QVERIFY2(failed, qPrintable(QString("step %1").arg(n)));
        QCOMPARE(reportLines(report).size(), 1);
        QVERIFY(reportLines(report)[0].startsWith("critical | Error !  | db.xml Failed to save "
                                                  "settings.json\nCould not write doc.json:\n"));
        QVERIFY(reportLines(report)[0].contains("(a test's injected fault)"));
        // A fault may strike before or after the new file has taken the old one's place, so either
        // document is right. The old one names old.xml, so finding db.xml means the new one.
        QVERIFY(now == old || now.contains("\"database\": \"db.xml\""));
        // The failure leaves the old document, so the next step starts from it again.
        ws.write("doc.json", old);
    }
    // Steps count from 1, so 0 picks none and later writes run undisturbed.
    filefaults::failNthStep(0);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
