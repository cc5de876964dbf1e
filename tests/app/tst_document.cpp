#include "document.h"
#include "task.h"
#include "taskmodel.h"
#include "windowfixture.h"

#include <QDateTime>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>

// The document runs the files of a tree without any window: what the window shows is only
// what the document's signals tell it.

namespace
{

const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\"/>\n"
                            "    <task name=\"Omega\" id=\"Omega\" flags=\"5\"/>\n"
                            "</task>\n";

const QByteArray outside = "<task name=\"root\">\n"
                           "    <task name=\"Outside\" id=\"Outside\" flags=\"5\"/>\n"
                           "</task>\n";

// What a copy of the program that was killed leaves: its lock, naming a process that is gone.
void leaveStaleLock(const QString& path)
{
    QByteArray contents;
    {
        QLockFile lock(path);
        QVERIFY(lock.tryLock());
        contents = Workspace::read(path);
    }
    QProcess gone;
    gone.start("true");
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + contents.mid(contents.indexOf('\n')));
}

QStringList titles(const Document& document)
{
    QStringList result;
    for (const Task* item : document.rootTask()->children)
        result << item->data->name;
    return result;
}

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void readEditSaveWatchReload();
    void openWritesWhatItLeavesChecked();
    void oneCopyPerWorkspace();
    void recoveryAfterACrash_data();
    void recoveryAfterACrash();
};

void TestDocument::oneCopyPerWorkspace()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(database);
    auto first = std::make_unique<Document>();
    QCOMPARE(first->start().state, Document::Start::Started);

    // A second copy reads and writes nothing, and names the first.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    {
        Document second;
        const Document::StartOutcome started = second.start();
        QCOMPARE(started.state, Document::Start::AnotherCopyRuns);
        QVERIFY2(started.reason.contains("process " + pid), qPrintable(started.reason));
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.shown.first().title, QString("Kestrelbook is already running"));
        QVERIFY(prompt.shown.first().text.contains("process " + pid));
    }

    // Once the first is gone, the workspace is free.
    first.reset();
    Document third;
    QCOMPARE(third.start().state, Document::Start::Started);
}

void TestDocument::recoveryAfterACrash_data()
{
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QString>("backupBy");
    QTest::addColumn<bool>("databaseChanged"); // after the crash, as a sync would
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("yesDoes"); // what the offer says of the database besides
    QTest::addColumn<bool>("databaseKept");

    const QString cannotTell = "\nWhether db.xml changed after the backup was made cannot be "
                               "told, so Yes first keeps db.xml as it is, under a dated name "
                               "beside it.";
    const QString changed = "\ndb.xml changed after the backup was made (a sync, say), so Yes "
                            "first keeps db.xml as it is, under a dated name beside it.";
    const QString plain;
    QTest::newRow("killed, database as it was, Yes")
        << true << "run" << false << true << plain << false;
    QTest::newRow("killed, database changed, Yes")
        << true << "run" << true << true << changed << true;
    QTest::newRow("killed, database changed, No")
        << true << "run" << true << false << changed << false;
    // Without a record of the database's stamp that fits the backup, the database is kept.
    QTest::newRow("killed, backup of an older version")
        << true << "hand" << false << true << cannotTell << true;
    QTest::newRow("killed, backup written after its record")
        << true << "run, rewritten" << false << true << cannotTell << true;
    QTest::newRow("killed, record of another database")
        << true << "run, other database" << false << true << cannotTell << true;
    QTest::newRow("ended properly") << false << "run" << true << true << QString() << false;
}

// After a kill, a backup that holds what the database lacks is offered at the start. Taking it
// keeps whatever the database got after the backup was made, under a dated name, and a backup
// left alone is kept under a dated name at once: nothing is lost either way, and each is said
// once.
void TestDocument::recoveryAfterACrash()
{
    QFETCH(bool, killed);
    QFETCH(QString, backupBy);
    QFETCH(bool, databaseChanged);
    QFETCH(bool, answer);
    QFETCH(QString, yesDoes);
    QFETCH(bool, databaseKept);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(database);
    if (backupBy == "hand") {
        ws.write("temp.xml", QByteArray(database).replace(
                                 "</task>\n", "    <task name=\"temp task\" id=\"temp_task\" "
                                              "flags=\"5\"/>\n</task>\n"));
    } else {
        // A run that gets an edit into the backup and then ends without a save, as a kill does.
        Document crashed;
        QCOMPARE(crashed.start().state, Document::Start::Started);
        crashed.reload();
        crashed.taskModel()->insertNewTask(crashed.taskModel()->index(0, 0), true);
        crashed.saveTmp();
        QVERIFY(QFileInfo::exists(ws.path("temp.stamp")));
    }
    if (backupBy == "run, rewritten") {
        const QByteArray backup = Workspace::read(ws.path("temp.xml"));
        ws.write("temp.xml", backup);
        QFile file(ws.path("temp.xml"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    if (backupBy == "run, other database")
        ws.write("temp.stamp", Workspace::read(ws.path("temp.stamp"))
                                   .replace(ws.path("db.xml").toUtf8(), "/elsewhere/db.xml"));
    if (databaseChanged)
        ws.write("db.xml", outside);
    const QByteArray databaseAtStart = Workspace::read(ws.path("db.xml"));
    // A lock left by a copy that was killed is taken over.
    if (killed)
        leaveStaleLock(ws.path("kestrelbook.lock"));

    Document document;
    QSignalSpy saveAvailable(&document, &Document::saveAvailable);
    QSignalSpy told(&document, &Document::told);
    QCOMPARE(document.start().state, Document::Start::Started);
    prompt.answers = {answer};
    document.reload();

    QCOMPARE(prompt.shown.size(), killed ? 1 : 0);
    if (killed) {
        QCOMPARE(prompt.shown.first().title, QString("Recover unsaved changes"));
        QCOMPARE(prompt.shown.first().text,
                 QString("Kestrelbook did not end properly last time, and the backup %1 holds "
                         "changes that db.xml lacks.\n\nOpen the backup's tree? It goes into "
                         "db.xml at the next save.%2\nNo opens db.xml as it is and keeps the "
                         "backup under a dated name beside the backup.")
                     .arg(ws.path("temp.xml"), yesDoes));
    }
    const bool recovered = killed && answer;
    QCOMPARE(titles(document).contains("temp task"), recovered);
    QCOMPARE(Workspace::read(ws.path("db.xml")), databaseAtStart);
    QCOMPARE(!saveAvailable.isEmpty() && saveAvailable.last().at(0).toBool(), recovered);
    // The stamp recorded is the database's, not the backup's.
    QCOMPARE(settings.database_size, QFileInfo(ws.path("db.xml")).size());
    // The database as it was is kept before the backup's tree is taken; a backup that is not
    // taken in is kept at once. The status line names either.
    const QStringList databaseCopies = QDir(ws.path(".")).entryList({"db-*.xml"});
    QCOMPARE(databaseCopies.size(), databaseKept ? 1 : 0);
    if (databaseKept)
        QCOMPARE(Workspace::read(ws.path(databaseCopies.first())), databaseAtStart);
    const QStringList backupCopies = QDir(ws.path(".")).entryList({"temp-*.xml"});
    QCOMPARE(backupCopies.size(), killed && !answer ? 1 : 0);
    QStringList toldTexts;
    for (const QList<QVariant>& arguments : told)
        toldTexts << arguments.at(0).toString();
    if (databaseKept)
        QCOMPARE(toldTexts, QStringList{QString("db.xml, as it was at the start, is kept as %1.")
                                            .arg(ws.path(databaseCopies.first()))});
    else if (killed && !answer)
        QCOMPARE(toldTexts,
                 QStringList{QString("The backup %1 is kept as %2.")
                                 .arg(ws.path("temp.xml"), ws.path(backupCopies.first()))});
    else
        QVERIFY(toldTexts.isEmpty());

    // The save puts the recovered tree into the database and says nothing more of a backup
    // that the answer has dealt with; one that no answer dealt with is kept then, and told.
    // Asked once only.
    QVERIFY(document.saveXml());
    QCOMPARE(Workspace::read(ws.path("db.xml")).contains("temp task"), recovered);
    QCOMPARE(QDir(ws.path(".")).entryList({"temp-*.xml"}).size(), recovered ? 0 : 1);
    QCOMPARE(QDir(ws.path(".")).entryList({"db-*.xml"}), databaseCopies);
    QCOMPARE(prompt.lines().filter("| Backup kept |").size(), killed ? 0 : 1);
    document.reload();
    QCOMPARE(prompt.lines().filter("Recover unsaved changes").size(), killed ? 1 : 0);
}

void TestDocument::readEditSaveWatchReload()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(database);
    Document document;
    int stored = 0;
    const Task* current = nullptr;
    document.storeEditor = [&] { ++stored; };
    document.currentTask = [&] { return current; };
    QSignalSpy reloaded(&document, &Document::reloaded);
    QSignalSpy saved(&document, &Document::saved);
    QSignalSpy saveAvailable(&document, &Document::saveAvailable);

    QCOMPARE(document.start().state, Document::Start::Started);
    document.reload();
    QCOMPARE(titles(document), (QStringList{"Alpha", "Omega"}));
    QCOMPARE(reloaded.count(), 1);

    // An edit, saved through the backup.
    TaskModel* model = document.taskModel();
    const QModelIndex added = model->insertNewTask(model->index(0, 0), true);
    current = model->taskFromIndex(added);
    document.saveXml();
    QCOMPARE(stored, 1);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saveAvailable.last().at(0).toBool(), false);
    const QByteArray written = Workspace::read(ws.path("db.xml"));
    QVERIFY(written.contains("name=\"temp task\""));
    QCOMPARE(Workspace::read(ws.path("temp.xml")), written);
    QVERIFY(!document.rootTask()->anyChanged());

    // Another program writes the file: the watch asks, and Yes takes its version with the
    // current item's id for the window to find again.
    ws.write("db.xml", outside);
    prompt.answers = {true};
    document.watch();
    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY(prompt.shown.first().text.contains("был изменен другой программой"));
    QCOMPARE(titles(document), QStringList{"Outside"});
    QCOMPARE(reloaded.last().at(0).toString(), QString("temp_task#0"));
    current = nullptr;

    // The watch has nothing to ask once the file is the program's own again.
    document.watch();
    QCOMPARE(prompt.shown.size(), 1);

    // A reload reads the file as it is now, and the next start opens at the item that was
    // current.
    ws.write("db.xml", database);
    document.reload();
    QCOMPARE(titles(document), (QStringList{"Alpha", "Omega"}));
    current = document.rootTask()->child(1);
    document.finish();
    QVERIFY(Workspace::read(ws.path("settings.json")).contains("\"start_id\": \"Omega#0\""));
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
}

// Leaving a tree document stores its keys first: the changed ids in it are what the next sync
// sends. kbk.ini only decides what the next start opens, so its failure is told and the open
// goes on.
void TestDocument::openWritesWhatItLeavesChecked()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.writeFiles(database);
    ws.write("other/doc.json",
             QString(R"({"current": {"database": "%1", "img_dir": "%2",
        "sync_script": "%3", "watch_period": 0}})")
                 .arg(ws.path("other/db.xml"), ws.path("img"), ws.path("sync.bat"))
                 .toUtf8());
    ws.write("other/db.xml", outside);
    Document document;
    QCOMPARE(document.start().state, Document::Start::Started);
    document.reload();

    ws.write("blocker", "a file");
    settings.document_path = "blocker/settings.json";
    prompt.fileAnswers = {ws.path("other/doc.json")};
    QVERIFY(!document.open());
    QVERIFY(prompt.fileRequests.isEmpty());
    QCOMPARE(prompt.lines(),
             (QStringList{"critical | Error !  | db.xml Failed to save settings.json\nCould not "
                          "write blocker/settings.json:\ncould not create a temporary file "
                          "beside it: Not a directory",
                          "warning | Open | blocker/settings.json could not be saved, so it "
                          "stays open.\nMend the cause, then open the other tree document."}));
    QCOMPARE(titles(document), (QStringList{"Alpha", "Omega"}));

    prompt.shown.clear();
    settings.document_path = "settings.json";
    QVERIFY(QFile::remove(ws.path("kbk.ini")));
    QVERIFY(QDir().mkpath(ws.path("kbk.ini")));
    QVERIFY(document.open());
    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY2(prompt.shown.first().text.startsWith("kbk.ini could not be written: "),
             qPrintable(prompt.lines().join('\n')));
    QCOMPARE(titles(document), QStringList{"Outside"});
    QCOMPARE(settings.document_path, ws.path("other/doc.json"));
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
