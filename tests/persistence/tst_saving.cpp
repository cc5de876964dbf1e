#include "filefaults.h"
#include "historystore.h"
#include "itemview.h"
#include "saveloop.h"
#include "taskmodel.h"
#include "treebuilder.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <tinyxml2.h>

#include <atomic>

namespace
{

// In the writer's own form, so that a backup of the unchanged tree equals it. Ids equal the
// titles, since loading a note makes its id follow its first line.
const QByteArray database =
    "<task name=\"root\">\n"
    "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\">\n"
    "        <task name=\"Delta\" id=\"Delta\" flags=\"5\" text=\"Delta\"/>\n"
    "    </task>\n"
    "    <task name=\"Gamma\" id=\"Gamma\" flags=\"5\" text=\"Gamma\"/>\n"
    "</task>\n";

// The same tree after typing a second line "more" into Gamma.
const QByteArray edited = QByteArray(database).replace("text=\"Gamma\"", "text=\"Gamma\nmore\"");

// What another program (a sync, another machine) may leave: Gamma still there, the rest not.
const QByteArray outside = "<task name=\"root\">\n"
                           "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\" text=\"Alpha\"/>\n"
                           "    <task name=\"Gamma\" id=\"Gamma\" flags=\"5\" text=\"Gamma\"/>\n"
                           "    <task name=\"X\" id=\"X\" flags=\"5\" text=\"X\"/>\n"
                           "</task>\n";

const QString ourOutline = "Alpha\n  Delta\nGamma\n";
const QString outsideOutline = "Alpha\nGamma\nX\n";

// A round time well in the past: any rewrite by the program shows as a newer time.
const QDateTime longAgo(QDate(2021, 3, 4), QTime(10, 20, 30));

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QDateTime modified(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// Starts the window on a database in a folder of its own, dated longAgo.
MainWindow& startIn(WindowWorkspace& ws, const QString& databasePath)
{
    ws.writeFiles(database);
    ws.write(databasePath, database);
    setModified(ws.path(databasePath), longAgo);
    QJsonObject current = ws.options;
    current.insert("database", databasePath);
    current.insert("img_dir", "img");
    current.insert("sync_script", "sync.bat");
    ws.write("settings.json", QJsonDocument(QJsonObject{{"current", current}}).toJson());
    ws.window = std::make_unique<MainWindow>();
    return *ws.window;
}

void typeSecondLine(WindowWorkspace& ws, const QString& itemId, const QString& line)
{
    ws.select(itemId);
    QTextBrowser* text = ws.window->editor()->textEdit;
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, line);
}

// The two boxes of the watch, as the user reads them.
QString questionText(const QDateTime& recorded, const QDateTime& now)
{
    return "Файл db.xml\nот " + recorded.toString(Qt::TextDate) +
           "\n был изменен другой программой!\nв " + now.toString(Qt::TextDate) +
           "\nРезервная копия сохранена в temp.xml \n\nПринять изменения?\n\nNo keeps this "
           "window's version; the other program's is then kept beside db.xml under a dated "
           "name.";
}

QString dateOnlyText(const QDateTime& recorded, const QDateTime& now)
{
    return "Изменилась дата db.xml\nc  " + recorded.toString(Qt::TextDate) + "\nна " +
           now.toString(Qt::TextDate) + "\nСодержимое - неизменно\nРезервная копия сохранена в " +
           "temp.xml";
}

// The texts the note history holds of the note, newest first.
QStringList historyTexts(const QString& noteId)
{
    QStringList texts;
    const auto versions = persistence::HistoryStore::versions(SaveQueue::historyPath(), noteId);
    for (const persistence::NoteVersion& version : versions.list)
        texts << version.values.text;
    return versions ? texts : QStringList{"unreadable: " + versions.text()};
}

// The version in a complete file of the save loop, or -1 when the file is not one.
int completeVersion(const QByteArray& bytes)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return -1;
    static const QRegularExpression versionNote("id=\"version\" flags=\"5\" text=\"v(\\d+)\"");
    const QRegularExpressionMatch match = versionNote.match(QString::fromUtf8(bytes));
    if (!match.hasMatch())
        return -1;
    const int version = match.captured(1).toInt();
    return bytes == saveLoopDatabase(version) ? version : -1;
}

// Holds the worker of the next save before it touches the files, until released, and counts
// the pieces of file work that reach the worker.
class HeldWorker
{
public:
    explicit HeldWorker(Document* document) : document(document)
    {
        document->beforeSaveWork = [this] {
            if (jobs++ == 0) {
                entered.release();
                gate.acquire();
            }
        };
    }
    ~HeldWorker()
    {
        release();
        // The window, and its document, may have gone first.
        if (document)
            document->beforeSaveWork = nullptr;
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    // Whether the worker reached the files, waiting for it as long as a slow machine may need.
    bool reached() { return entered.tryAcquire(1, 30000); }
    void release()
    {
        if (!released.exchange(true))
            gate.release();
    }

    std::atomic<int> jobs{0};

private:
    QPointer<Document> document;
    QSemaphore entered;
    QSemaphore gate;
    std::atomic<bool> released{false};
};

// Starts a save with the call and runs the action once the save's worker is held, so that the
// action happens in the middle of the save. The worker goes on when the action releases it, or
// when the action ends.
void duringSave(HeldWorker& held, const std::function<void()>& start,
                const std::function<void()>& action, bool releaseAtEnd = true)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        const auto goOn = qScopeGuard([&] {
            if (releaseAtEnd || !ran)
                held.release();
        });
        QVERIFY(held.reached());
        action();
        ran = true;
    });
    start();
    QVERIFY(ran);
}

} // namespace

class TestSaving : public QObject
{
    Q_OBJECT
private slots:
    void saveWritesOnlyChangedTrees();
    void outsideChange_data();
    void outsideChange();
    void timerSuspensionsNest();
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
    void tooDeepTreeNeverReplacesDatabase();
    void killedWhileSavingLeavesWholeFile();
    void faultAtEveryStep_data();
    void faultAtEveryStep();
    void nothingWrittenWithoutTree();
    void backupWithMoreIsKept_data();
    void backupWithMoreIsKept();
    void editsDuringSaveGoIntoNextSave_data();
    void editsDuringSaveGoIntoNextSave();
    void saveAskedDuringSaveRunsOnceAfter();
    void exitDuringSaveWaitsAndSaves();
    void outsideChangeDuringSaveAskedAfter_data();
    void outsideChangeDuringSaveAskedAfter();
    void reloadWaitsForRunningSave();
};

void TestSaving::saveWritesOnlyChangedTrees()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    QAction* save = ws.action("saveAction");
    QVERIFY(!save->isEnabled());

    // Equal texts: the database file and its time are left alone. The action is disabled
    // without changes; the exit and the sync runner save all the same.
    ws.select("Alpha#0");
    window.onSaveXml();
    QCOMPARE(Workspace::read(ws.path("temp.xml")), database);
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
    QCOMPARE(modified(ws.path("db.xml")), longAgo);
    QCOMPARE(settings.database_time, longAgo);

    typeSecondLine(ws, "Gamma#0", "more");
    QVERIFY(save->isEnabled());
    QVERIFY(window.rootTask()->anyChanged());
    save->trigger();
    QCOMPARE(Workspace::read(ws.path("db.xml")), edited);
    QCOMPARE(Workspace::read(ws.path("temp.xml")), edited);
    QVERIFY(modified(ws.path("db.xml")) > longAgo);
    QCOMPARE(settings.database_time, modified(ws.path("db.xml")));
    QVERIFY(!save->isEnabled());
    QVERIFY(!window.rootTask()->anyChanged());
    QVERIFY(!window.editor()->modifiedMark);
    QVERIFY(!window.editor()->textEdit->document()->isUndoAvailable());

    // The program's own replacement is no outside change.
    window.watch();
    QVERIFY(prompt.shown.isEmpty());
}

void TestSaving::outsideChange_data()
{
    QTest::addColumn<QByteArray>("rewrite"); // empty: only the date is touched
    QTest::addColumn<bool>("keepTime");      // the rewrite keeps the recorded time
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<bool>("bySave"); // found by a save rather than by the watch
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("boxes"); // "question" or "date", in order
    QTest::addColumn<bool>("outsideWins");

    const QStringList question{"question"};
    const QStringList date{"date"};
    QTest::newRow("rewritten, Yes")
        << outside << false << false << false << true << question << true;
    QTest::newRow("rewritten, No")
        << outside << false << false << false << false << question << false;
    // Times in milliseconds can stay equal across quick rewrites; the size shows them.
    QTest::newRow("rewritten within the same time")
        << outside << true << false << false << true << question << true;
    QTest::newRow("date only") << QByteArray() << false << false << false << true << date << false;
    // The backup holds the edit, so the texts differ although only the date changed.
    QTest::newRow("date only, unsaved edit, No")
        << QByteArray() << false << true << false << false << question << false;
    QTest::newRow("save after rewrite, Yes")
        << outside << false << true << true << true << question << true;
    QTest::newRow("save after rewrite, No")
        << outside << false << true << true << false << question << false;
    // Equal texts: the save writes nothing, and the next watch reports the date.
    QTest::newRow("save after date only")
        << QByteArray() << false << false << true << true << date << false;
}

void TestSaving::outsideChange()
{
    QFETCH(QByteArray, rewrite);
    QFETCH(bool, keepTime);
    QFETCH(bool, editFirst);
    QFETCH(bool, bySave);
    QFETCH(bool, answer);
    QFETCH(QStringList, boxes);
    QFETCH(bool, outsideWins);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    const QString db = ws.path("db.xml");
    ws.select("Gamma#0");
    if (editFirst)
        typeSecondLine(ws, "Gamma#0", "more");

    if (!rewrite.isEmpty())
        ws.write("db.xml", rewrite);
    setModified(db, keepTime ? longAgo : longAgo.addSecs(60));
    const QDateTime outsideTime = modified(db);
    const QByteArray outsideBytes = Workspace::read(db);

    prompt.answers = {answer};
    if (bySave)
        ws.action("saveAction")->trigger();
    else
        window.onTimerWatch();
    // Whatever the answer the next check is quiet, unless a save left a new date alone.
    window.onTimerWatch();

    QStringList expected;
    for (const QString& box : boxes)
        expected << "other |  | " + (box == "question" ? questionText(longAgo, outsideTime)
                                                       : dateOnlyText(longAgo, outsideTime));
    QCOMPARE(prompt.lines(), expected);
    for (const ScriptedPrompt::Shown& box : prompt.shown)
        QCOMPARE(box.icon, prompt::Icon::Information);
    window.onTimerWatch();
    QCOMPARE(prompt.shown.size(), boxes.size());

    const QByteArray ours = editFirst ? edited : database;
    if (outsideWins) {
        QCOMPARE(Workspace::read(db), outsideBytes);
        QCOMPARE(outline(window.rootTask()), outsideOutline);
        // The program's version stays in the backup file.
        QCOMPARE(Workspace::read(ws.path("temp.xml")), ours);
    } else if (boxes == QStringList{"date"}) {
        QCOMPARE(Workspace::read(db), outsideBytes);
        QCOMPARE(modified(db), outsideTime);
    } else {
        QCOMPARE(Workspace::read(db), ours);
        QCOMPARE(outline(window.rootTask()), ourOutline);
        QVERIFY(!window.rootTask()->anyChanged());
        // What the other program wrote is not saved over without a copy.
        const QStringList kept = QDir(ws.path(".")).entryList({"db-*.xml"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(Workspace::read(ws.path(kept.first())), outsideBytes);
    }
    QCOMPARE(settings.database_time, modified(db));
    QCOMPARE(ws.currentId(), QString("Gamma#0"));
}

void TestSaving::timerSuspensionsNest()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    ws.options = {{"watch_period", 1}, {"auto_save_period", 1}, {"auto_sync_period", 1}};
    MainWindow& window = ws.start(database);
    QTimer* timers[] = {window.timer(0), window.timer(1), window.timer(2)};
    // The runner behind the sync timer is not under test here; its timer's signal is.
    QObject::disconnect(timers[2], &QTimer::timeout, window.document(), nullptr);

    // A tick inside a suspension waits for the outermost one to end, and then runs.
    QFile::remove(ws.path("temp.xml"));
    window.lockTimers();
    window.lockTimers();
    window.unlockTimers();
    window.onSaveTmp();
    QTest::qWait(300);
    QVERIFY(!QFile::exists(ws.path("temp.xml")));
    window.unlockTimers();
    QTRY_VERIFY(QFile::exists(ws.path("temp.xml")));

    // Three deep, as in a run: the save meets an outside change and hands over to the watch,
    // whose No answer saves again inside both suspensions.
    typeSecondLine(ws, "Gamma#0", "more");
    ws.write("db.xml", outside);
    prompt.answers = {false};
    window.onSaveXml();
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("db.xml")), edited);

    QList<std::shared_ptr<QSignalSpy>> spies;
    for (QTimer* timer : timers)
        spies << std::make_shared<QSignalSpy>(timer, &QTimer::timeout);
    QFile::remove(ws.path("temp.xml"));
    for (const auto& spy : spies)
        QTRY_VERIFY_WITH_TIMEOUT(spy->count() > 0, 10000);
    // The auto-save slot ran as well, not just its signal.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ws.path("temp.xml")), 10000);
    QCOMPARE(prompt.shown.size(), 1);
}

void TestSaving::failedSaveLosesNothing_data()
{
    QTest::addColumn<bool>("backupBlocked"); // else the database folder refuses new files
    QTest::addColumn<QString>("trigger");    // "save", "exit" or "watch"
    QTest::addColumn<QString>("textStart");

    const QString backup = "Could not write the backup file ";
    const QString database = "Could not replace the database file data/db.xml:\n";
    QTest::newRow("backup location cannot exist") << true << "save" << backup;
    QTest::newRow("backup location cannot exist, exit") << true << "exit" << backup;
    // The question would promise a backup that is not there, and Yes would drop the edit.
    QTest::newRow("backup location cannot exist, watch") << true << "watch" << backup;
    QTest::newRow("database folder read-only") << false << "save" << database;
    QTest::newRow("database folder read-only, exit") << false << "exit" << database;
}

void TestSaving::failedSaveLosesNothing()
{
    QFETCH(bool, backupBlocked);
    QFETCH(QString, trigger);
    QFETCH(QString, textStart);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "data/db.xml");
    const QString db = ws.path("data/db.xml");
    QAction* save = ws.action("saveAction");
    typeSecondLine(ws, "Gamma#0", "more");
    if (trigger == "watch")
        setModified(db, longAgo.addSecs(60));
    const QDateTime dbTime = modified(db);

    // A folder below a regular file cannot be made, by root neither.
    ws.write("blocker", "a file");
    const QString goodBackup = settings.temp_path;
    if (backupBlocked)
        settings.temp_path = ws.path("blocker/temp.xml");
    FolderRefusingFiles folder(ws.path("data"));
    if (backupBlocked)
        folder.release();
    else if (!folder.refuses())
        QSKIP("this file system lets the database folder take new files");

    if (trigger == "exit") {
        // The window stays, with the edit, unless the user chooses to lose it.
        QVERIFY(!window.close());
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[1].title, QString("Save failed"));
        QVERIFY(prompt.shown[1].text.contains("Quit without saving?"));
        QVERIFY(itemsById.value("Gamma")->changed);
        prompt.shown.removeLast();
    } else {
        if (trigger == "watch")
            window.onTimerWatch();
        else
            save->trigger();
        QVERIFY(save->isEnabled());
        QVERIFY(itemsById.value("Gamma")->changed);
        QCOMPARE(settings.database_time, longAgo);
    }
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].icon, prompt::Icon::Critical);
    QCOMPARE(prompt.shown[0].title, QString("Save failed"));
    const QString text = prompt.shown[0].text;
    QVERIFY2(text.startsWith(textStart), qPrintable(text));
    QVERIFY2(text.contains(settings.temp_path), qPrintable(text));
    QCOMPARE(Workspace::read(db), database);
    QCOMPARE(modified(db), dbTime);
    if (!backupBlocked)
        QCOMPARE(Workspace::read(settings.temp_path), edited);
    if (trigger == "exit") {
        // Yes quits without a second attempt.
        prompt.answers = {true};
        QVERIFY(window.close());
        QCOMPARE(prompt.shown.size(), 3);
        ws.close();
        QCOMPARE(prompt.shown.size(), 3);
        QCOMPARE(Workspace::read(db), database);
        return;
    }

    // Once the cause is gone, the same tree saves; a pending outside date is saved over.
    folder.release();
    settings.temp_path = goodBackup;
    prompt.answers = {false};
    save->trigger();
    QCOMPARE(prompt.shown.size(), trigger == "watch" ? 2 : 1);
    QCOMPARE(Workspace::read(db), edited);
    QVERIFY(!save->isEnabled());
    QVERIFY(!window.rootTask()->anyChanged());
}

void TestSaving::tooDeepTreeNeverReplacesDatabase()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    QAction* save = ws.action("saveAction");
    typeSecondLine(ws, "Gamma#0", "more");
    // Deeper than the reader opens, which the writer does not mind.
    TaskModel* model = window.taskModel();
    const QModelIndex gamma = model->indexOfTask(firstItem("Gamma"));
    QModelIndex deepest = gamma;
    for (int level = 0; level < 120; ++level)
        deepest = model->insertNewSubTask(deepest, false);

    save->trigger();
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(prompt.shown[0].icon, prompt::Icon::Critical);
    const QString text = prompt.shown[0].text;
    QVERIFY2(text.startsWith("The tree is nested too deeply to be read again "
                             "(tinyxml2::XMLError=18)"),
             qPrintable(text));
    QVERIFY2(text.contains("Move the most deeply nested items up"), qPrintable(text));
    QCOMPARE(Workspace::read(ws.path("db.xml")), database);
    QCOMPARE(modified(ws.path("db.xml")), longAgo);
    QCOMPARE(Workspace::read(ws.path("temp.xml")).count("<task"), 4 + 120);
    QVERIFY(save->isEnabled());
    QVERIFY(itemsById.value("Gamma")->changed);

    model->removeRows(0, 1, gamma);
    save->trigger();
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("db.xml")), edited);
}

void TestSaving::killedWhileSavingLeavesWholeFile()
{
    WindowWorkspace ws;
    ws.writeFiles(saveLoopDatabase(0));
    QProcess child;
    child.setProgram(KBK_SAVELOOP);
    child.setWorkingDirectory(ws.path("."));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    QRandomGenerator random(seed);
    qint64 savePeriod = 0; // milliseconds per save, measured on the first run
    int lastVersion = 0;
    for (int kill = 0; kill < 20; ++kill) {
        child.start();
        QVERIFY(child.waitForStarted(30000));
        // Kill only once the loop is saving: a start-up writes nothing.
        while (!child.readAllStandardOutput().contains('\n'))
            QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
        if (!savePeriod) {
            QElapsedTimer saving;
            saving.start();
            int seen = 0;
            while (seen < 3) {
                QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
                seen += child.readAllStandardOutput().count('\n');
            }
            savePeriod = qMax<qint64>(1, saving.elapsed() / seen);
            qInfo() << "one save takes about" << savePeriod << "ms";
        }
        QThread::msleep(random.bounded(quint32(savePeriod * 2)));
        QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished(30000));

        const int version = completeVersion(Workspace::read(ws.path("db.xml")));
        QVERIFY2(version >= 0, "the database file is not one complete version");
        QVERIFY(version >= lastVersion);
        lastVersion = version;
        // The history opens and holds no state the database file did not reach.
        for (const QString& text : historyTexts("version")) {
            QVERIFY2(text.startsWith('v'), qPrintable(text));
            QVERIFY2(text.mid(1).toInt() <= version, qPrintable(text));
        }
    }
    qInfo() << "versions saved:" << lastVersion;
    QVERIFY(lastVersion > 0);
}

void TestSaving::faultAtEveryStep_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("save") << "save";
    QTest::newRow("auto-save") << "auto-save";
    QTest::newRow("watch, No") << "watch";
    QTest::newRow("exit") << "exit";
}

// Each write, flush, sync, rename and folder sync of the operation fails in turn, until one
// run meets no fault. Every failure must leave one whole version of each file, be shown, and
// keep the edit unsaved; the operation repeated then saves it.
void TestSaving::faultAtEveryStep()
{
    QFETCH(QString, operation);

    for (int n = 1;; ++n) {
        const QString step = QString("%1, step %2").arg(operation).arg(n);
        WindowWorkspace ws;
        ScriptedPrompt prompt;
        MainWindow& window = startIn(ws, "db.xml");
        const QString db = ws.path("db.xml");
        const QString backup = ws.path("temp.xml");
        QAction* save = ws.action("saveAction");
        typeSecondLine(ws, "Gamma#0", "more");
        auto run = [&] {
            if (operation == "save") {
                save->trigger();
            } else if (operation == "auto-save") {
                window.onSaveTmp();
            } else if (operation == "watch") {
                setModified(db, longAgo.addSecs(60));
                prompt.answers = {false};
                window.onTimerWatch();
            } else {
                return window.close();
            }
            return true;
        };

        filefaults::failNthStep(n);
        const bool closed = run();
        const bool hit = filefaults::faultHit();
        filefaults::failNthStep(0);

        const QByteArray dbNow = Workspace::read(db);
        QVERIFY2(dbNow == database || dbNow == edited, qPrintable(step));
        if (QFile::exists(backup))
            QVERIFY2(Workspace::read(backup) == edited, qPrintable(step));
        QVERIFY2(QDir(ws.path(".")).entryList({"*.xml.*"}, QDir::Files).isEmpty(),
                 qPrintable(step));
        const bool failureShown = !prompt.lines().filter("critical | Save failed |").isEmpty();
        // Once the tree is saved, the exit writes the tree document while the window is still
        // there: a fault there is told as that file's, and leaves it whole.
        if (hit && operation == "exit" &&
            !prompt.lines().filter("Failed to save settings.json\nCould not write").isEmpty()) {
            QCOMPARE(prompt.shown.size(), 1);
            QCOMPARE(dbNow, edited);
            QVERIFY2(closed, qPrintable(step));
            QVERIFY(QJsonDocument::fromJson(Workspace::read(ws.path("settings.json")))
                        .object()
                        .contains("current"));
            continue;
        }
        // A fault in the record of what the backup was written against costs that record
        // alone; it is not told, and the operation goes on as without a fault.
        if (!hit || !failureShown) {
            QVERIFY2(!failureShown, qPrintable(prompt.lines().join('\n')));
            QCOMPARE(Workspace::read(backup), edited);
            if (operation != "auto-save") {
                QCOMPARE(dbNow, edited);
                QVERIFY(!window.rootTask()->anyChanged());
            }
            QVERIFY(closed);
            if (hit)
                continue;
            QVERIFY2(operation == "auto-save" || n > 12,
                     "the fault switch never reached the database");
            return;
        }
        QVERIFY2(failureShown, qPrintable(step + "\n" + prompt.lines().join('\n')));
        QVERIFY2(itemsById.value("Gamma")->changed, qPrintable(step));
        // A database file that was not replaced, or not confirmed, adds nothing to the history.
        QVERIFY2(historyTexts("Gamma").isEmpty(), qPrintable(step));
        QVERIFY2(save->isEnabled(), qPrintable(step));
        QVERIFY2(operation != "exit" || !closed, qPrintable(step));

        // With the disk sound again the same tree saves.
        prompt.shown.clear();
        QVERIFY2(run(), qPrintable(step));
        if (operation == "auto-save" || operation == "watch")
            save->trigger();
        QVERIFY2(prompt.lines().filter("Save failed").isEmpty(),
                 qPrintable(step + "\n" + prompt.lines().join('\n')));
        QCOMPARE(Workspace::read(db), edited);
        QVERIFY2(!window.rootTask()->anyChanged(), qPrintable(step));
        QCOMPARE(historyTexts("Gamma"), (QStringList{"Gamma\nmore", "Gamma"}));
    }
}

// After a failed read the tree is empty: a backup of it would be the bare root, written over
// a backup that may be all that is left of the user's changes.
void TestSaving::nothingWrittenWithoutTree()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    const QByteArray broken = "<task name=\"root\">\n<<<<<<< HEAD\n";
    ws.options.insert("auto_save_period", 1);
    ws.write("temp.xml", edited);
    MainWindow& window = ws.start(broken);
    QVERIFY(!window.taskModel()->isLoaded());
    QCOMPARE(prompt.shown.size(), 1); // "Error in XML"

    ws.action("saveAction")->trigger();
    window.onSaveTmp();
    setModified(ws.path("db.xml"), longAgo);
    window.onTimerWatch();
    prompt.fileAnswers = {QString()};
    window.onOpen();
    QTest::qWait(1200); // an auto-save period
    QVERIFY(window.close());
    ws.close();

    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(Workspace::read(ws.path("temp.xml")), edited);
    QCOMPARE(Workspace::read(ws.path("db.xml")), broken);
}

void TestSaving::backupWithMoreIsKept_data()
{
    QTest::addColumn<QByteArray>("backupAtStart"); // empty: none
    QTest::addColumn<QString>("then");             // what happens before the backup is written
    QTest::addColumn<QByteArray>("kept");          // empty: nothing kept

    // Left by a run whose save failed, or that was killed after an auto-save.
    QTest::newRow("changes left at start") << edited << "" << edited;
    QTest::newRow("backup of the saved tree") << database << "" << QByteArray();
    QTest::newRow("no backup") << QByteArray() << "" << QByteArray();
    // The reload drops the edit that only the backup still holds.
    QTest::newRow("failed save, then reload") << QByteArray() << "failed save" << edited;
    QTest::newRow("outside version taken over an edit") << QByteArray() << "edit, Yes" << edited;
    // Nothing of the user's is lost when the tree had no changes.
    QTest::newRow("outside version taken, no edit") << QByteArray() << "Yes" << QByteArray();
    // A comparison that the disk cut short tells nothing: the backup of the saved tree is no
    // backup with changes of its own.
    QTest::newRow("comparison at start cut short, edit")
        << database << "read fault, edit" << QByteArray();
}

void TestSaving::backupWithMoreIsKept()
{
    QFETCH(QByteArray, backupAtStart);
    QFETCH(QString, then);
    QFETCH(QByteArray, kept);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    if (!backupAtStart.isEmpty())
        ws.write("temp.xml", backupAtStart);
    if (then.startsWith("read fault"))
        filefaults::failReadPast("temp.xml", 0);
    MainWindow& window = startIn(ws, "db.xml");
    if (then.startsWith("read fault")) {
        QVERIFY(filefaults::readFaultHit());
        filefaults::failReadPast(QString(), 0);
        typeSecondLine(ws, "Gamma#0", "more");
    } else if (then == "failed save") {
        typeSecondLine(ws, "Gamma#0", "more");
        // The first write of the database's replacement, after the backup's and its record's.
        filefaults::failNthStep(13);
        ws.action("saveAction")->trigger();
        filefaults::failNthStep(0);
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(Workspace::read(ws.path("temp.xml")), edited);
        window.onReload();
    } else if (then.endsWith("Yes")) {
        if (then.startsWith("edit"))
            typeSecondLine(ws, "Gamma#0", "more");
        ws.write("db.xml", outside);
        setModified(ws.path("db.xml"), longAgo.addSecs(60));
        prompt.answers = {true};
        window.onTimerWatch();
        QCOMPARE(prompt.shown.size(), 1);
    }
    prompt.shown.clear();

    window.onSaveXml();
    window.onSaveTmp();
    QCOMPARE(Workspace::read(ws.path("temp.xml")), Workspace::read(ws.path("db.xml")));
    const QStringList keptFiles = QDir(ws.path(".")).entryList({"temp-*.xml"}, QDir::Files);
    if (kept.isEmpty()) {
        QCOMPARE(prompt.lines(), QStringList());
        QVERIFY(keptFiles.isEmpty());
        return;
    }
    QCOMPARE(keptFiles.size(), 1);
    const QString keptPath = ws.path(keptFiles[0]);
    QCOMPARE(Workspace::read(keptPath), kept);
    QCOMPARE(prompt.lines(),
             QStringList{"warning | Backup kept | The backup file " + settings.temp_path +
                         " held changes that the database file db.xml never got. It was kept as " +
                         QFileInfo(keptPath).absoluteFilePath() + "."});
}

void TestSaving::editsDuringSaveGoIntoNextSave_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("stillChanged"); // notes marked after the first save
    QTest::addColumn<QByteArray>("inNextSave");

    QTest::newRow("typing on in the open note")
        << "type" << QStringList{"Gamma"} << QByteArray("text=\"Gamma\nmore on\"");
    QTest::newRow("another note") << "switch" << QStringList{"Alpha"}
                                  << QByteArray("text=\"Alpha\ntoo\"");
    QTest::newRow("a tree command") << "insert" << QStringList() << QByteArray("\"new note\"");
}

// The save writes the tree as it stood when the save began; what was edited meanwhile stays
// marked, keeps the save action enabled and goes into the next save.
void TestSaving::editsDuringSaveGoIntoNextSave()
{
    QFETCH(QString, edit);
    QFETCH(QStringList, stillChanged);
    QFETCH(QByteArray, inNextSave);

    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    QAction* save = ws.action("saveAction");
    typeSecondLine(ws, "Gamma#0", "more");
    HeldWorker held(window.document());
    duringSave(
        held, [&] { save->trigger(); },
        [&] {
            if (edit == "type")
                QTest::keyClicks(window.editor()->textEdit, " on");
            else if (edit == "switch")
                typeSecondLine(ws, "Alpha#0", "too");
            else
                ws.action("insertNoteAction")->trigger();
        });

    QCOMPARE(Workspace::read(ws.path("db.xml")), edited);
    QStringList changed;
    for (const char* id : {"Alpha", "Delta", "Gamma"})
        if (noteWithId(id)->changed)
            changed << id;
    QCOMPARE(changed, stillChanged);
    QVERIFY(save->isEnabled());
    QVERIFY(prompt.shown.isEmpty());

    save->trigger();
    const QByteArray next = Workspace::read(ws.path("db.xml"));
    QVERIFY2(next.contains(inNextSave), next.constData());
    QVERIFY(!window.rootTask()->anyChanged());
    QVERIFY(!save->isEnabled());
}

// However often a save is asked for while one runs, it runs once more, after it, with what was
// edited before it began.
void TestSaving::saveAskedDuringSaveRunsOnceAfter()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    QAction* save = ws.action("saveAction");
    typeSecondLine(ws, "Gamma#0", "more");
    HeldWorker held(window.document());
    duringSave(
        held, [&] { save->trigger(); },
        [&] {
            typeSecondLine(ws, "Alpha#0", "too");
            // As keys and ticks come, one after the other, each waiting in the event loop
            // until its save is over; the worker goes on after the last.
            for (int i = 1; i <= 3; ++i)
                QTimer::singleShot(i, save, &QAction::trigger);
            QTimer::singleShot(4, &window, &MainWindow::onSaveTmp);
            QTimer::singleShot(5, [&] { held.release(); });
        },
        false);

    QCOMPARE(held.jobs.load(), 2);
    const QByteArray saved = Workspace::read(ws.path("db.xml"));
    QVERIFY2(saved.contains("text=\"Alpha\ntoo\"") && saved.contains("text=\"Gamma\nmore\""),
             saved.constData());
    QCOMPARE(Workspace::read(ws.path("temp.xml")), saved);
    QVERIFY(!window.rootTask()->anyChanged());
    QVERIFY(!save->isEnabled());
    QVERIFY(prompt.shown.isEmpty());
}

// Closing the window while an auto-save runs waits for it and then saves what was edited
// meanwhile; a wait of more than half a second shows that the program is at work.
void TestSaving::exitDuringSaveWaitsAndSaves()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    typeSecondLine(ws, "Gamma#0", "more");
    HeldWorker held(window.document());
    bool closed = false;
    duringSave(
        held, [&] { window.onSaveTmp(); },
        [&] {
            typeSecondLine(ws, "Alpha#0", "too");
            QTimer::singleShot(800, [&] { held.release(); });
            closed = window.close();
        });

    QVERIFY(closed);
    QCOMPARE(held.jobs.load(), 2);
    const QByteArray saved = Workspace::read(ws.path("db.xml"));
    QVERIFY2(saved.contains("text=\"Alpha\ntoo\"") && saved.contains("text=\"Gamma\nmore\""),
             saved.constData());
    QCOMPARE(prompt.progressShown,
             (QStringList{"Saving db.xml before the program ends…", QString()}));
    QVERIFY(prompt.shown.isEmpty());
    ws.close();
    QCOMPARE(held.jobs.load(), 2);
    QCOMPARE(Workspace::read(ws.path("db.xml")), saved);
}

void TestSaving::outsideChangeDuringSaveAskedAfter_data()
{
    QTest::addColumn<bool>("autoSave"); // else a full save, which finds the change itself
    QTest::addColumn<bool>("answer");
    QTest::newRow("auto-save, then a watch tick, Yes") << true << true;
    QTest::newRow("auto-save, then a watch tick, No") << true << false;
    QTest::newRow("save, Yes") << false << true;
    QTest::newRow("save, No") << false << false;
}

// Another program writes the database while a save runs: the question comes once the save's
// own work is over, and either answer leaves whole files.
void TestSaving::outsideChangeDuringSaveAskedAfter()
{
    QFETCH(bool, autoSave);
    QFETCH(bool, answer);

    WindowWorkspace ws;
    class CountingPrompt : public ScriptedPrompt
    {
    public:
        bool show(const prompt::Box& box) override
        {
            jobsWhenShown << (held ? held->jobs.load() : -1);
            return ScriptedPrompt::show(box);
        }
        HeldWorker* held = nullptr;
        QList<int> jobsWhenShown;
    } prompt;
    MainWindow& window = startIn(ws, "db.xml");
    const QString db = ws.path("db.xml");
    typeSecondLine(ws, "Gamma#0", "more");
    HeldWorker held(window.document());
    prompt.held = &held;
    prompt.answers = {answer};
    duringSave(
        held, [&] { autoSave ? window.onSaveTmp() : ws.action("saveAction")->trigger(); },
        [&] {
            ws.write("db.xml", outside);
            setModified(db, longAgo.addSecs(60));
            if (autoSave) {
                held.release();
                window.onTimerWatch();
            }
        });

    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY(prompt.shown[0].text.contains("был изменен другой программой"));
    // The save's work, then the watch's own backup and comparison.
    QCOMPARE(prompt.jobsWhenShown, QList<int>{2});
    QCOMPARE(Workspace::read(ws.path("temp.xml")), edited);
    if (answer) {
        QCOMPARE(outline(window.rootTask()), outsideOutline);
        QCOMPARE(Workspace::read(db), outside);
    } else {
        QCOMPARE(Workspace::read(db), edited);
        QVERIFY(!window.rootTask()->anyChanged());
    }
    QCOMPARE(settings.database_time, modified(db));
    window.onTimerWatch();
    QCOMPARE(prompt.shown.size(), 1);
}

// A reload asked for while a save runs reads the file that the save wrote, not the one before.
void TestSaving::reloadWaitsForRunningSave()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = startIn(ws, "db.xml");
    typeSecondLine(ws, "Gamma#0", "more");
    HeldWorker held(window.document());
    duringSave(
        held, [&] { ws.action("saveAction")->trigger(); },
        [&] {
            held.release();
            ws.action("reloadAction")->trigger();
        });

    QCOMPARE(Workspace::read(ws.path("db.xml")), edited);
    QCOMPARE(noteWithId("Gamma")->text, QString("Gamma\nmore"));
    QVERIFY(!window.rootTask()->anyChanged());
    QVERIFY(prompt.shown.isEmpty());
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
