#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>

#include <functional>

// A modal box runs the event loop, in which the window's timers fire. These tests let the
// timer slots run inside the boxes of a command, a read and a document switch, as a real
// box would, and check that the tree and the files come through whole.

namespace
{

// Alpha holds Beta with Gamma below it; Delta holds a clone of Beta.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\">\n"
                            "        <task name=\"Beta\" id=\"Beta\" flags=\"5\">\n"
                            "            <task name=\"Gamma\" id=\"Gamma\" flags=\"5\"/>\n"
                            "        </task>\n"
                            "    </task>\n"
                            "    <task name=\"Delta\" id=\"Delta\" flags=\"5\">\n"
                            "        <link with=\"Beta\"/>\n"
                            "    </task>\n"
                            "    <task name=\"Omega\" id=\"Omega\" flags=\"5\"/>\n"
                            "</task>\n";

const QByteArray outside = "<task name=\"root\">\n"
                           "    <task name=\"Outside\" id=\"Outside\" flags=\"5\"/>\n"
                           "</task>\n";

const QDateTime longAgo(QDate(2021, 3, 4), QTime(10, 20, 30));

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QString shape(const Task* item)
{
    QStringList parts;
    for (const Task* child : item->children)
        parts << child->id() + (child->children.isEmpty() ? "" : "(" + shape(child) + ")");
    return parts.join(' ');
}

// Runs the timer slots while the first box whose text starts with the trigger is open, the way
// their timers would fire inside its event loop.
class TickingPrompt : public ScriptedPrompt
{
public:
    QString trigger;
    std::function<void()> ticks;
    QStringList boxesInsideTicks; // titles of boxes that the ticks brought up inside the box

    bool show(const prompt::Box& box) override
    {
        if (inside)
            boxesInsideTicks << box.title + "|" + box.text.left(20);
        const bool fire = (box.title + "|" + box.text).contains(trigger);
        const bool answer = ScriptedPrompt::show(box);
        tickIf(fire);
        return answer;
    }
    // The trigger "new password" stands for the password question.
    QString newPassword() override
    {
        const QString answer = ScriptedPrompt::newPassword();
        tickIf(trigger == "new password");
        return answer;
    }

private:
    void tickIf(bool fire)
    {
        if (fired || !ticks || !fire)
            return;
        fired = true;
        inside = true;
        ticks();
        inside = false;
    }

    bool fired = false;
    bool inside = false;
};

int count(const QByteArray& bytes, const QByteArray& what)
{
    return int(bytes.count(what));
}

} // namespace

class TestReentry : public QObject
{
    Q_OBJECT

private:
    // A window on the database, dated long ago, with the watch's outside change prepared.
    MainWindow& start(WindowWorkspace& ws)
    {
        ws.writeFiles(database);
        setModified(ws.path("db.xml"), longAgo);
        ws.window = std::make_unique<MainWindow>();
        return *ws.window;
    }

    void changeOutside(WindowWorkspace& ws, const QByteArray& bytes = outside)
    {
        ws.write("db.xml", bytes);
        setModified(ws.path("db.xml"), longAgo.addSecs(60));
    }

    static void allTicks(MainWindow& window)
    {
        window.onTimerWatch();
        window.onSaveTmp();
        window.onSync();
    }

private slots:
    // The items to destroy must not be held across the "Info1" box, and a reload inside it
    // must wait.
    void reloadDuringInfo1Box()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.select("Gamma#1");
        changeOutside(ws);
        prompt.trigger = "Info1";
        prompt.ticks = [&] { allTicks(window); };
        prompt.answers = {true}; // the watch's question, once it runs: take the outside version

        ws.action("removeAction")->trigger();
        QVERIFY(prompt.boxesInsideTicks.isEmpty());
        QCOMPARE(shape(window.rootTask()), "Alpha#0(Beta#0) Delta#0(Beta#1) Omega#0");
        QTRY_COMPARE(shape(window.rootTask()), QString("Outside#0"));
        QCOMPARE(prompt.shown.first().title, QString("Info1"));
    }

    // The question about a removed note's image folder comes once the removal is over, and
    // nothing saves or reloads while it is open.
    void ticksDuringImageFolderQuestion()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.write("img/Omega/img0.png", "png");
        ws.select("Omega#0");
        changeOutside(ws);
        prompt.trigger = "Folder ";
        prompt.ticks = [&] { allTicks(window); };
        prompt.answers = {false, false}; // keep the folder; then keep the program's version

        ws.action("removeAction")->trigger();
        QVERIFY(prompt.boxesInsideTicks.isEmpty());
        QVERIFY(QFileInfo::exists(ws.path("img/Omega/img0.png")));
        // The deferred watch saves the tree over the outside version: every note the user
        // kept, and not the one removed.
        QTRY_VERIFY(Workspace::read(ws.path("db.xml")).contains("Gamma"));
        const QByteArray saved = Workspace::read(ws.path("db.xml"));
        QCOMPARE(count(saved, "<task name=\"Gamma\""), 1);
        QCOMPARE(count(saved, "Omega"), 0);
        QCOMPARE(prompt.shown.size(), 2);
    }

    // The new password question holds the ticks back too: the note is protected in the tree
    // the user saw, and the watch's question and save come after.
    void ticksDuringPasswordQuestion()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.select("Omega#0");
        changeOutside(ws);
        prompt.trigger = "new password";
        prompt.ticks = [&] { allTicks(window); };
        prompt.passwordAnswers = {"abcd"};
        prompt.answers = {false}; // keep the program's version

        window.editor()->passCheck->click();
        QVERIFY(prompt.boxesInsideTicks.isEmpty());
        QCOMPARE(prompt.passwordsAsked, 1);
        QVERIFY(noteWithId("Omega")->hasFlag(TaskData::PassFlag));
        QTRY_VERIFY(Workspace::read(ws.path("db.xml")).contains("Gamma"));
        QCOMPARE(prompt.shown.size(), 1);
    }

    // The duplicate-id box of a read: the watch sees no change and the sync saves the whole
    // tree, both only after the read.
    void ticksDuringDuplicateIdBox()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        QByteArray duplicated = database;
        duplicated.replace("<task name=\"Omega\" id=\"Omega\" flags=\"5\"/>",
                           "<task name=\"Omega\" id=\"Omega\" flags=\"5\">\n"
                           "        <task name=\"Twice\" id=\"Gamma\" flags=\"5\"/>\n"
                           "    </task>");
        changeOutside(ws, duplicated);
        prompt.trigger = "duplicate ID:Gamma";
        prompt.ticks = [&] { allTicks(window); };

        ws.action("reloadAction")->trigger();
        QVERIFY(prompt.boxesInsideTicks.isEmpty());
        QTRY_VERIFY(QFileInfo::exists(ws.path("kbk.log")));
        const QByteArray saved = Workspace::read(ws.path("db.xml"));
        QCOMPARE(count(saved, "<task "), count(duplicated, "<task "));
        QCOMPARE(shape(window.rootTask()),
                 "Alpha#0(Beta#0(Gamma#0)) Delta#0(Beta#1(Gamma#1)) Omega#0(Gamma#0)");
        for (const auto& box : prompt.shown)
            QVERIFY2(!box.text.startsWith("Файл "), qPrintable(box.text));
    }

    // A failed reload leaves no tree: the watch must neither ask nor save the bare root over
    // the file, and the editor has nothing to edit.
    void failedReadStopsWatchAndEditor()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        const QByteArray conflict =
            "<<<<<<< HEAD\n" + database + "=======\n" + outside + ">>>>>>> other\n";
        changeOutside(ws, conflict);
        prompt.trigger = "Error in XML";
        prompt.ticks = [&] { allTicks(window); };
        prompt.answers = {false, false};

        ws.action("reloadAction")->trigger();
        QTest::qWait(400);
        window.onTimerWatch();
        QCOMPARE(prompt.lines().size(), 1);
        QCOMPARE(Workspace::read(ws.path("db.xml")), conflict);
        QVERIFY(!window.editor()->isEnabled());

        // Once the conflict is mended, the reload brings the tree and the editor back.
        changeOutside(ws, database);
        ws.action("reloadAction")->trigger();
        QVERIFY(window.editor()->isEnabled());
        QCOMPARE(shape(window.rootTask()), "Alpha#0(Beta#0(Gamma#0)) Delta#0(Beta#1(Gamma#1)) "
                                           "Omega#0");
    }

    // Switching documents saves the one left, and a box of the new document's settings does
    // not let a sync save the old tree over the new database.
    void openAnotherDocument()
    {
        TickingPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.select("Omega#0");
        QTextBrowser* text = window.editor()->textEdit;
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, " edited");

        ws.write("other/db2.xml", outside);
        ws.write("other/sync.bat", "exit 0\n");
        ws.write("other.json", R"({"current": {"database": "other/db2.xml",
            "img_dir": "missing", "sync_script": "other/sync.bat", "watch_period": 0,
            "auto_save_period": 0, "auto_sync_period": 0}})");
        prompt.fileAnswers = {"other.json"};
        prompt.trigger = "missing Not found";
        prompt.ticks = [&] { allTicks(window); };

        QVERIFY(window.onOpen());
        QVERIFY(prompt.boxesInsideTicks.isEmpty());
        QVERIFY(Workspace::read(ws.path("db.xml")).contains("text=\" edited\""));
        QCOMPARE(shape(window.rootTask()), QString("Outside#0"));
        QTRY_VERIFY(QFileInfo::exists(ws.path("kbk.log")));
        QCOMPARE(Workspace::read(ws.path("other/db2.xml")), outside);
    }

    void openKeepsDocumentWhenSaveFails()
    {
        ScriptedPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.select("Omega#0");
        QTest::keyClicks(window.editor()->textEdit, "x");
        ws.write("blocker", "a file");
        settings.temp_path = ws.path("blocker/temp.xml");
        ws.write("other.json", "{}");
        prompt.fileAnswers = {"other.json"};

        QVERIFY(!window.onOpen());
        QCOMPARE(settings.document_path, QString("settings.json"));
        QVERIFY(prompt.fileRequests.isEmpty());
        QCOMPARE(prompt.shown.size(), 2);
        QCOMPARE(prompt.shown[0].title, QString("Save failed"));
        QVERIFY(prompt.shown[1].text.contains("stays open"));
        QVERIFY(window.tree()->currentTask()->data->changed);
    }

    // One reset, with no row removed one at a time.
    void reloadIsOneReset()
    {
        ScriptedPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        QSignalSpy resets(window.taskModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(window.taskModel(), &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy currents(window.tree()->selectionModel(), &QItemSelectionModel::currentChanged);
        ws.select("Gamma#1");
        currents.clear();
        ws.action("reloadAction")->trigger();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(removals.size(), 0);
        QCOMPARE(ws.currentId(), QString("Gamma#1"));
        QVERIFY(currents.size() <= 1);
    }

    // The links line names the item ids that editing the title gave the note.
    void linksAfterRename()
    {
        ScriptedPrompt prompt;
        WindowWorkspace ws;
        ws.writeFiles("<task name=\"root\">\n"
                      "    <task name=\"Old\" id=\"old\" flags=\"5\" text=\"Title\"/>\n"
                      "    <task name=\"Other\" id=\"Other\" flags=\"5\" text=\"Other\">\n"
                      "        <link with=\"old\"/>\n"
                      "    </task>\n"
                      "</task>\n");
        ws.window = std::make_unique<MainWindow>();
        ws.select("old#0");
        QTextBrowser* edit = ws.window->editor()->textEdit;
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, 'e');
        QCOMPARE(noteWithId("Title")->name, QString("Title"));
        const QString links = ws.window->editor()->linksLabel->text();
        QVERIFY2(links.contains("\"Title#0\"") && links.contains("\"Title#1\""), qPrintable(links));
        QVERIFY2(!links.contains("old#"), qPrintable(links));
    }

    // The rows of notes that were saved lose their bold at once.
    void savedRowsRepaint()
    {
        ScriptedPrompt prompt;
        WindowWorkspace ws;
        MainWindow& window = start(ws);
        ws.select("Omega#0");
        QTest::keyClicks(window.editor()->textEdit, "x");
        ws.select("Alpha#0");
        const QModelIndex omega = window.taskModel()->index(2, 0);
        QVERIFY(omega.data(Qt::FontRole).value<QFont>().bold());
        QSignalSpy changes(window.taskModel(), &QAbstractItemModel::dataChanged);
        ws.action("saveAction")->trigger();
        bool repainted = false;
        for (const auto& args : changes)
            repainted |= args.at(0).toModelIndex() == omega &&
                         args.at(2).value<QList<int>>().contains(Qt::FontRole);
        QVERIFY(repainted);
        QVERIFY(!omega.data(Qt::FontRole).value<QFont>().bold());
    }
};

QTEST_MAIN(TestReentry)
#include "tst_reentry.moc"
