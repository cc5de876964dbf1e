#include "document.h"
#include "filefaults.h"
#include "itemview.h"
#include "mainwindow.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <tinyxml2.h>

namespace
{

// The database in the writer's own form, so that a backup of the unchanged tree equals it.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"a\" flags=\"5\">\n"
                            "        <task name=\"Delta\" id=\"d\" flags=\"5\"/>\n"
                            "    </task>\n"
                            "    <task name=\"Gamma\" id=\"g\" flags=\"5\"/>\n"
                            "</task>\n";

const QByteArray otherDatabase = "<task name=\"root\">\n"
                                 "    <task name=\"X\" id=\"x\" flags=\"5\"/>\n"
                                 "    <task name=\"Y\" id=\"y\" flags=\"5\"/>\n"
                                 "    <task name=\"Z\" id=\"z\" flags=\"5\"/>\n"
                                 "</task>\n";

// Keys out of order and an extra member, so that a rewrite shows.
const QByteArray document = R"({"extra": 1, "current": {"start_id": "d#0", "watch_period": 0,
    "database": "db.xml", "img_dir": "img", "sync_script": "sync.bat"}})";

QByteArray documentAsWritten(const QString& database, const QString& startId,
                             const QString& syncScript = "sync.bat", int watchPeriod = 0,
                             const QString& imgDir = "img")
{
    return QString("{\n"
                   "    \"current\": {\n"
                   "        \"auto_save_period\": 0,\n"
                   "        \"auto_sync_period\": 0,\n"
                   "        \"changed_id\": \"\",\n"
                   "        \"database\": \"%1\",\n"
                   "        \"elapsed_time\": false,\n"
                   "        \"img_dir\": \"%5\",\n"
                   "        \"planned_time\": false,\n"
                   "        \"start_id\": \"%2\",\n"
                   "        \"sync_script\": \"%3\",\n"
                   "        \"watch_period\": %4\n"
                   "    }\n"
                   "}\n")
        .arg(database, startId, syncScript)
        .arg(watchPeriod)
        .arg(imgDir)
        .toUtf8();
}

void writeGoodWorkspace(const Workspace& ws)
{
    ws.write("db.xml", database);
    ws.write("sync.bat", "rem\n");
    QVERIFY(QDir().mkpath(ws.path("img")));
    ws.write("settings.json", document);
    ws.write("kbk.ini", "settings.json");
}

QString currentId(MainWindow& window)
{
    const Task* current = window.tree()->currentTask();
    return current ? current->id() : QString();
}

QString statusLine(const MainWindow& window)
{
    const auto* line = window.findChild<QStatusBar*>()
                           ? window.findChild<QStatusBar*>()->findChild<QLabel*>()
                           : nullptr;
    return line ? line->text() : QString();
}

void verifyBareWindow(const MainWindow& window)
{
    QCOMPARE(window.windowTitle(), QString("Kestrelbook"));
    QVERIFY(!window.centralWidget());
    QVERIFY(!window.proxy());
    QVERIFY(!window.taskModel()->isLoaded());
    // The one line that tells the user what is missing.
    QVERIFY2(statusLine(window).startsWith("No tree document is open: "),
             qPrintable(statusLine(window)));
}

// The files in the folder, sorted, but for the lock of a running program.
QStringList filesIn(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll("kestrelbook.lock");
    return files;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void noLastDocument();
    void missingDocument_data();
    void missingDocument();
    void goodWorkspace();
    void periodsBeyondTimerRange();
    void brokenDatabase();
    void reloadKeepsCurrentItem();
    void openCancelled();
    void openChosen_data();
    void openChosen();
    void openRefusesOtherFiles_data();
    void openRefusesOtherFiles();
    void readErrorsTold_data();
    void readErrorsTold();
    void strayTemporariesCleared();
    void treeDocumentFailureToldBeforeWindowGoes();
    void secondCopyEndsAfterItsBox();
    void cleanup() { filefaults::failReadPast(QString(), 0); }
};

void TestStartup::noLastDocument()
{
    Workspace ws;
    ScriptedPrompt prompt;
    ws.write("settings.json", document);
    {
        MainWindow window;
        verifyBareWindow(window);
        QCOMPARE(settings.load_status, Settings::NotRead);
    }
    QVERIFY(prompt.shown.isEmpty());
    // Nothing was read, so nothing is written over the backup.
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
    QCOMPARE(Workspace::read(ws.path("settings.json")), document);
    QVERIFY(!QFile::exists(ws.path("default.json")));
    QVERIFY(!QFile::exists(ws.path("kbk.ini")));
}

void TestStartup::missingDocument_data()
{
    QTest::addColumn<QByteArray>("lastDocument");
    QTest::newRow("named file missing") << QByteArray("nothere.json");
    // The line break is part of the path.
    QTest::newRow("trailing line break") << QByteArray("settings.json\n");
}

void TestStartup::missingDocument()
{
    QFETCH(QByteArray, lastDocument);

    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    ws.write("kbk.ini", lastDocument);
    {
        MainWindow window;
        QCOMPARE(prompt.lines(),
                 QStringList{"warning | Error | " + QString::fromUtf8(lastDocument) +
                             " not found. It will be created automaticly"});
        verifyBareWindow(window);
        QCOMPARE(settings.load_status, 1);
    }
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("default.json")),
             documentAsWritten("", "", QDir::currentPath() + "/sync.bat", 10, ""));
    QCOMPARE(Workspace::read(ws.path("kbk.ini")), lastDocument);
    QCOMPARE(Workspace::read(ws.path("settings.json")), document);
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
}

void TestStartup::goodWorkspace()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    {
        MainWindow window;
        QVERIFY(prompt.shown.isEmpty());
        QCOMPARE(settings.load_status, 0);
        QVERIFY(window.taskModel()->isLoaded());
        QCOMPARE(window.windowTitle(), QString("Kestrelbook - db.xml"));
        QVERIFY(window.centralWidget());
        QVERIFY(window.proxy());
        QCOMPARE(window.tree()->model(), window.proxy());
        QCOMPARE(window.rootTask()->childCount(), 2);
        QCOMPARE(window.rootTask()->child(0)->child(0)->data->name, QString("Delta"));
        QCOMPARE(currentId(window), QString("d#0"));
        QCOMPARE(window.size(), QSize(1000, 600));
        // Nothing is written while starting.
        QVERIFY(!QFile::exists(ws.path("temp.xml")));
        QCOMPARE(Workspace::read(ws.path("settings.json")), document);
    }
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(Workspace::read(ws.path("temp.xml")), database);
    QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "d#0"));
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
}

void TestStartup::periodsBeyondTimerRange()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    // In range for the document, out of range once counted in milliseconds.
    ws.write("settings.json", R"({"current": {"database": "db.xml", "img_dir": "img",
        "sync_script": "sync.bat", "watch_period": 2147484, "auto_save_period": -2147483648,
        "auto_sync_period": 2147483647}})");
    MainWindow window;
    QCOMPARE(settings.load_status, 0);
    QVERIFY(window.taskModel()->isLoaded());
}

void TestStartup::brokenDatabase()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    const QByteArray broken = "<task name=\"root\">\n<<<<<<< HEAD\n";
    ws.write("db.xml", broken);
    {
        MainWindow window;
        QCOMPARE(prompt.lines(),
                 QStringList{"critical | Error in XML | Line 2 of db.xml starts with a merge "
                             "conflict marker: a merge by lines left both sides in the file, "
                             "and nothing was loaded.\nMend the conflict by looking for "
                             "'<<<<<<< HEAD' in the XML, then reload."});
        QCOMPARE(settings.load_status, 0);
        QVERIFY(!window.taskModel()->isLoaded());
        QCOMPARE(window.rootTask()->childCount(), 0);
        QCOMPARE(window.windowTitle(), QString("Kestrelbook - db.xml"));
    }
    QCOMPARE(Workspace::read(ws.path("db.xml")), broken);
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
    // The document itself was read, so it is stored at exit.
    QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "d#0"));
}

void TestStartup::reloadKeepsCurrentItem()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    MainWindow window;
    // The first row, with a sibling below it for the view to fall back to while rows go.
    window.tree()->focus2("a#0");
    QCOMPARE(currentId(window), QString("a#0"));

    window.onReload();
    QCOMPARE(currentId(window), QString("a#0"));
    QVERIFY(prompt.shown.isEmpty());
    // And the next start opens at it.
    window.document()->finish();
    QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "a#0"));
}

void TestStartup::openCancelled()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    MainWindow window;
    window.tree()->focus2("g#0");

    QCOMPARE(window.onOpen(), false);
    QCOMPARE(prompt.fileRequests, QStringList{"Open tree document"});
    // Both are written before the dialog, so cancelling keeps them.
    QCOMPARE(Workspace::read(ws.path("temp.xml")), database);
    QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "g#0"));
    QCOMPARE(Workspace::read(ws.path("kbk.ini")), QByteArray("settings.json"));
    QCOMPARE(settings.document_path, QString("settings.json"));
    QCOMPARE(window.windowTitle(), QString("Kestrelbook - db.xml"));
    QCOMPARE(window.rootTask()->childCount(), 2);
    QVERIFY(prompt.shown.isEmpty());
}

void TestStartup::openChosen_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("startId");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("topLevel");
    QTest::addColumn<QStringList>("expectedBoxes");

    QTest::newRow("start item present") << "other/db2.xml"
                                        << "y#0"
                                        << "y#0" << 3 << QStringList();
    // An id that no item carries leaves the first note current, and so the start at exit.
    QTest::newRow("start item missing") << "other/db2.xml"
                                        << "gone#0"
                                        << "x#0" << 3 << QStringList();
    // The failed read neither stops the reload nor changes the start-up status.
    QTest::newRow("database missing")
        << "other/none.xml"
        << "y#0"
        << "" << 0
        << QStringList{"critical | Error !  | other/none.xml Not found.\n Check 'database' in %doc",
                       "critical | Error in XML | Error tinyxml2::XMLError=" +
                           QString::number(int(tinyxml2::XML_ERROR_FILE_NOT_FOUND)) +
                           "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml"};
}

void TestStartup::openChosen()
{
    QFETCH(QString, database);
    QFETCH(QString, startId);
    QFETCH(QString, current);
    QFETCH(int, topLevel);
    QFETCH(QStringList, expectedBoxes);

    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    ws.write("other/db2.xml", otherDatabase);
    // Without "img_dir": the folder of the document left stays in use.
    ws.write("other/doc.json", QString(R"({"current": {"database": "%1", "start_id": "%2",
        "sync_script": "sync.bat"}})")
                                   .arg(database, startId)
                                   .toUtf8());
    // Shorter than what kbk.ini holds, so a stale tail would show.
    ws.write("kbk.ini", ws.path("settings.json").toUtf8());
    const QString chosen = "other/doc.json";
    expectedBoxes.replaceInStrings("%doc", chosen);
    {
        MainWindow window;
        // A top-level row with a sibling below: emptying the tree moves the view onto it.
        window.tree()->focus2("a#0");
        prompt.fileAnswers = QStringList{chosen};

        QCOMPARE(window.onOpen(), true);
        QCOMPARE(prompt.lines(), expectedBoxes);
        QCOMPARE(Workspace::read(ws.path("kbk.ini")), chosen.toUtf8());
        QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "a#0"));
        QCOMPARE(settings.document_path, chosen);
        QCOMPARE(window.windowTitle(), "Kestrelbook - " + database);
        QCOMPARE(window.taskModel()->isLoaded(), topLevel > 0);
        QCOMPARE(window.rootTask()->childCount(), topLevel);
        QCOMPARE(currentId(window), current);
        QCOMPARE(settings.img_dir, QString("img"));
        QCOMPARE(settings.load_status, 0);
    }
    // The run started well, so the document now in use is stored at exit.
    QCOMPARE(Workspace::read(chosen),
             documentAsWritten(database, current.isEmpty() ? startId : current));
    // A document whose database could not be read writes nothing: the backup keeps the tree
    // of the document left.
    QCOMPARE(Workspace::read(ws.path("temp.xml")), topLevel ? otherDatabase : ::database);
}

void TestStartup::openRefusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("boxes");

    const QString refused = "warning | Open | other/notes.json is not a tree document, so "
                            "settings.json stays open.";
    QTest::newRow("not JSON") << QByteArray("<?xml version=\"1.0\"?><cherrytree/>\n")
                              << QStringList{"critical | Error   | Error in other/notes.json at "
                                             "position 1\nillegal value",
                                             refused};
    // Read as a tree document, it names nothing and would keep the settings left.
    QTest::newRow("other JSON") << QByteArray(R"({"name": "package", "version": "1.0"})")
                                << QStringList{refused};
}

// The exit writes the tree document in use: a file that is not one must never become it.
void TestStartup::openRefusesOtherFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, boxes);

    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    ws.write("other/notes.json", bytes);
    {
        MainWindow window;
        window.tree()->focus2("g#0");
        prompt.fileAnswers = QStringList{"other/notes.json"};

        QCOMPARE(window.onOpen(), false);
        QCOMPARE(prompt.lines(), boxes);
        QCOMPARE(settings.document_path, QString("settings.json"));
        QCOMPARE(settings.database, QString("db.xml"));
        QCOMPARE(window.rootTask()->childCount(), 2);
    }
    QCOMPARE(Workspace::read(ws.path("other/notes.json")), bytes);
    QCOMPARE(Workspace::read(ws.path("kbk.ini")), QByteArray("settings.json"));
    QCOMPARE(Workspace::read(ws.path("settings.json")), documentAsWritten("db.xml", "g#0"));
}

void TestStartup::readErrorsTold_data()
{
    QTest::addColumn<QString>("file");  // whose read fails
    QTest::addColumn<qint64>("offset"); // the read that reaches past it
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("statusLine"); // empty: the tree document was read
    QTest::addColumn<int>("loadStatus");

    const QString io = "could not be read: Input/output error";
    QTest::newRow("database, part-way")
        << "db.xml" << qint64(40)
        << QStringList{"critical | Error in XML | Error tinyxml2::XMLError=" +
                       QString::number(int(tinyxml2::XML_ERROR_FILE_READ_ERROR)) +
                       "\n Check merge conflict by looking  '<<<<<<< HEAD' in xml\ndb.xml " + io}
        << QString() << 0;
    QTest::newRow("kbk.ini") << "kbk.ini" << qint64(0) << QStringList()
                             << "kbk.ini in %dir " + io + ". Nothing was written"
                             << int(Settings::NotRead);
    QTest::newRow("tree document, part-way")
        << "settings.json" << qint64(20)
        << QStringList{"critical | Error. cannot open  | settings.json " + io}
        << "settings.json could not be used" << 2;
}

// A file that the disk fails to give is told as such: not as a conflict in the database, nor as
// a missing kbk.ini or tree document, for which a default one would be written.
void TestStartup::readErrorsTold()
{
    QFETCH(QString, file);
    QFETCH(qint64, offset);
    QFETCH(QStringList, boxes);
    QFETCH(QString, statusLine);
    QFETCH(int, loadStatus);

    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    filefaults::failReadPast(file, offset);
    {
        MainWindow window;
        QVERIFY(filefaults::readFaultHit());
        QCOMPARE(prompt.lines(), boxes);
        QCOMPARE(settings.load_status, loadStatus);
        QVERIFY(!window.taskModel()->isLoaded());
        if (!statusLine.isEmpty())
            QVERIFY2(::statusLine(window).contains(statusLine.replace("%dir", QDir::currentPath())),
                     qPrintable(::statusLine(window)));
    }
    QCOMPARE(prompt.shown.size(), boxes.size());
    QVERIFY(!QFile::exists(ws.path("default.json")));
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
    QCOMPARE(Workspace::read(ws.path("kbk.ini")), QByteArray("settings.json"));
    if (loadStatus != 0)
        QCOMPARE(Workspace::read(ws.path("settings.json")), document);
}

// Temporary files that replacements killed half-way leave, of the files the program replaces,
// go at a start and with every replacement of their file; nothing else goes, however much it
// looks like them.
void TestStartup::strayTemporariesCleared()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    const QStringList strays{"db.xml.kbk-tmp-x1Y2z3", "settings.json.kbk-tmp-QwErTy",
                             "temp.xml.kbk-tmp-AbC123", "temp.stamp.kbk-tmp-AbC123"};
    // A person's own copies, some named as the program once named its temporary files.
    const QStringList others{"db.xml.backup",         "db.xml.before",
                             "db.xml.x1Y2z3",         "db.xml~",
                             "settings.json.backup",  "settings.json.QwErTy",
                             "temp.xml.AbC123",       "temp.xml.AbC123.bak",
                             "notes.xml.AbC123",      "db.xml.kbk-tmp-AbC12",
                             "db.xml.kbk-tmp-AbC1234"};
    for (const QString& name : strays + others)
        ws.write(name, "left");
    QVERIFY(QDir().mkpath(ws.path("db.xml.kbk-tmp-Folder")));
    const QStringList before = filesIn(ws.path("."));
    QStringList kept = before;
    for (const QString& name : strays)
        kept.removeOne(name);
    {
        MainWindow window;
        QVERIFY(window.taskModel()->isLoaded());
        QCOMPARE(filesIn(ws.path(".")), kept);

        // Left again while the program runs: the save clears the database's and the backup's,
        // the exit the tree document's.
        for (const QString& name : strays)
            ws.write(name, "left");
        window.tree()->focus2("g#0");
        QTest::keyClicks(window.editor()->textEdit, "x");
        window.onSaveXml();
        QStringList afterSave = filesIn(ws.path("."));
        QVERIFY(!afterSave.contains("db.xml.kbk-tmp-x1Y2z3"));
        QVERIFY(!afterSave.contains("temp.xml.kbk-tmp-AbC123"));
        QVERIFY(!afterSave.contains("temp.stamp.kbk-tmp-AbC123"));
        QVERIFY(afterSave.contains("settings.json.kbk-tmp-QwErTy"));
    }
    QStringList expected = kept;
    expected << "db.xml-history"
             << "temp.stamp"
             << "temp.xml";
    expected.sort();
    QCOMPARE(filesIn(ws.path(".")), expected);
    QVERIFY(QFileInfo(ws.path("db.xml.kbk-tmp-Folder")).isDir());
    QVERIFY(prompt.shown.isEmpty());
}

// A tree document that cannot be written at exit is told while the window is still there, with
// the reason, and once.
void TestStartup::treeDocumentFailureToldBeforeWindowGoes()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    ws.write("blocker", "a file");
    auto window = std::make_unique<MainWindow>();
    settings.document_path = "blocker/settings.json";

    QVERIFY(window->close());
    QCOMPARE(prompt.lines(),
             QStringList{"critical | Error !  | db.xml Failed to save settings.json\nCould not "
                         "write blocker/settings.json:\ncould not create a temporary file "
                         "beside it: Not a directory"});
    window.reset();
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("settings.json")), document);
}

// A second copy on a workspace says which copy has it and then ends (main stops at this
// outcome), rather than leave an empty window behind; it reads and writes nothing.
void TestStartup::secondCopyEndsAfterItsBox()
{
    Workspace ws;
    ScriptedPrompt prompt;
    writeGoodWorkspace(ws);
    Document first;
    QCOMPARE(first.start().state, Document::Start::Started);
    const QStringList before = filesIn(ws.path("."));
    // The second copy is a process of its own, with settings of its own.
    resetSettings();
    {
        MainWindow second;
        QCOMPARE(second.startOutcome(), Document::Start::AnotherCopyRuns);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().title, QString("Kestrelbook is already running"));
        QVERIFY(!second.centralWidget());
        QVERIFY(!second.taskModel()->isLoaded());
    }
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(filesIn(ws.path(".")), before);
    QCOMPARE(Workspace::read(ws.path("settings.json")), document);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
