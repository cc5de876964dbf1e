#include "inputlimits.h"
#include "itemview.h"
#include "proxymodel.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "typinghistory.h"
#include "windowfixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

namespace
{

// Ids equal the titles and each text starts with its title, so that loading a note into the
// editor renames nothing. Beta stands in two places (below Alpha and Gamma), with Lambda
// below each of them.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"Alpha\" id=\"Alpha\" flags=\"5\">\n"
                            "        <task name=\"Beta\" id=\"Beta\" flags=\"5\" text=\"Beta\n"
                            "Beta text\">\n"
                            "            <task name=\"Lambda\" id=\"Lambda\" flags=\"5\"/>\n"
                            "        </task>\n"
                            "        <task name=\"Delta\" id=\"Delta\" flags=\"5\" text=\"Delta\n"
                            "Delta text\"/>\n"
                            "    </task>\n"
                            "    <task name=\"Gamma\" id=\"Gamma\" flags=\"5\">\n"
                            "        <link with=\"Beta\"/>\n"
                            "    </task>\n"
                            "    <task name=\"Epsilon\" id=\"Epsilon\" flags=\"5\"/>\n"
                            "</task>\n";

const QString initialShape =
    "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0";

// The tree on one line: item ids, children in parentheses.
QString shape(const Task* item)
{
    QStringList parts;
    for (const Task* child : item->children)
        parts << child->id() + (child->children.isEmpty() ? "" : "(" + shape(child) + ")");
    return parts.join(' ');
}

// The same, as the tree view sees it through the proxy.
QString viewShape(const MainWindow& window, const QModelIndex& parent = {})
{
    const ProxyModel* proxy = window.proxy();
    QStringList parts;
    for (int row = 0; row < proxy->rowCount(parent); ++row) {
        const QModelIndex index = proxy->index(row, 0, parent);
        const QString id = window.taskModel()->taskFromIndex(proxy->mapToSource(index))->id();
        const QString below = viewShape(window, index);
        parts << id + (below.isEmpty() ? "" : "(" + below + ")");
    }
    return parts.join(' ');
}

Task* itemById(const Task* parent, const QString& id)
{
    for (Task* child : parent->children) {
        if (child->id() == id)
            return child;
        if (Task* found = itemById(child, id))
            return found;
    }
    return nullptr;
}

// A window on the tree above, with both models watched for breaches of Qt's model contract.
struct Session {
    ScriptedPrompt prompt; // outlives the window, which asks nothing unanswered on exit
    WindowWorkspace ws;
    MainWindow* window = nullptr;

    explicit Session(const QByteArray& db = database)
    {
        window = &ws.start(db);
        new QAbstractItemModelTester(window->taskModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window->taskModel());
        new QAbstractItemModelTester(window->proxy(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window->proxy());
    }

    void trigger(const QString& name) const
    {
        QAction* action = ws.action(name);
        QVERIFY2(action->isEnabled(), qPrintable(name));
        action->trigger();
    }

    QAction* save() const { return ws.action("saveAction"); }
    QAction* copyLink() const { return ws.action("copyLinkAction"); }
    QAction* pasteLink() const { return ws.action("pasteLinkAction"); }
    QAction* moveLink() const { return ws.action("moveLinkAction"); }

    QString treeShape() const { return shape(window->rootTask()); }
    Task* item(const QString& id) const { return itemById(window->rootTask(), id); }

    bool isExpanded(const QString& id) const
    {
        const QModelIndex source = window->taskModel()->indexOfTask(item(id));
        return window->tree()->isExpanded(window->proxy()->mapFromSource(source));
    }

    bool isTinted(const QString& id) const
    {
        const QModelIndex source = window->taskModel()->indexOfTask(item(id));
        return source.data(Qt::BackgroundRole) == QVariant(QColor(0, 24, 24, 24));
    }

    // After a fresh start nothing is unsaved; this puts the save action back to that state
    // between two commands.
    void settle() const { window->onSaveChanged(false); }

    void verifyLinkActionsReset() const
    {
        QVERIFY(copyLink()->isEnabled());
        QVERIFY(!pasteLink()->isEnabled());
        QVERIFY(!moveLink()->isEnabled());
    }
};

void makeFolder(const Workspace& ws, const QString& name, int files)
{
    if (files < 0)
        return;
    QVERIFY(QDir().mkpath(ws.path("img/" + name)));
    for (int i = 1; i <= files; ++i)
        ws.write("img/" + name + "/img" + QString::number(i) + ".png", "png");
}

} // namespace

class TestTreeCommands : public QObject
{
    Q_OBJECT
private slots:
    void insert_data();
    void insert();
    void move_data();
    void move();
    void pasteLinksIntoEveryPlaceOfTheTarget();
    void refusedLink_data();
    void refusedLink();
    void linkBeyondTheDepthBound_data();
    void linkBeyondTheDepthBound();
    void moveIntoACloneKeepsTheNote();
    void moveLink_data();
    void moveLink();
    void remove_data();
    void remove();
    void removeKeepsEditsOfASurvivingClone();
    void removeLastRowClosesEditor();
    void removeWithoutCurrentItem();
    void columns_data();
    void columns();
    void undoRedo_data();
    void undoRedo();
    void undoBringsBackTheImageFolder_data();
    void undoBringsBackTheImageFolder();
    void undoneRemovalSaved();
    void reloadEndsTheHistory();
    void oneUndoOrder_data();
    void oneUndoOrder();
    void oneUndoKeys();
    void deleteKey_data();
    void deleteKey();
    void cutCopyPaste_data();
    void cutCopyPaste();
    void moveKeys();
    void tabGoesRound();
    void toolTipsShowTheKeys();
    void treeContextMenu_data();
    void treeContextMenu();
    void editorContextMenu();
    void dragAndDrop_data();
    void dragAndDrop();
    void pictureIntoTheText();
    void plannedValueIsANumber_data();
    void plannedValueIsANumber();
};

void TestTreeCommands::insert_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("opened"); // the branch that must be open to show the new row

    QTest::newRow("task after")
        << "insertTaskAction"
        << "Delta#0"
        << "Alpha#0(Beta#0(Lambda#0) Delta#0 temp_task#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
        << "temp_task#0"
        << "temp task" << 0x05 << "Alpha#0";
    QTest::newRow("note after a top-level item")
        << "insertNoteAction"
        << "Alpha#0"
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) temp_task#0 Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
        << "temp_task#0"
        << "new note" << 0x04 << "";
    // Only the clone's own parent gets the new item: Gamma stands in one place.
    QTest::newRow("task after a clone")
        << "insertTaskAction"
        << "Beta#1"
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1) temp_task#0) Epsilon#0"
        << "temp_task#0"
        << "temp task" << 0x05 << "Gamma#0";
    QTest::newRow("task below")
        << "insertSubTaskAction"
        << "Epsilon#0"
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0(temp_task#0)"
        << "temp_task#0"
        << "temp task" << 0x05 << "Epsilon#0";
    // Below a note with two places the new note shows in both; the one below the current
    // item becomes current.
    QTest::newRow("note below a clone") << "insertSubNoteAction"
                                        << "Beta#1"
                                        << "Alpha#0(Beta#0(temp_task#0 Lambda#0) Delta#0) "
                                           "Gamma#0(Beta#1(temp_task#1 Lambda#1)) Epsilon#0"
                                        << "temp_task#1"
                                        << "new note" << 0x04 << "Beta#1";
    QTest::newRow("after, no current item") << "insertTaskAction"
                                            << "" << initialShape << ""
                                            << "" << 0 << "";
    QTest::newRow("below, no current item")
        << "insertSubTaskAction"
        << ""
        << "temp_task#0 Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
        << "temp_task#0"
        << "temp task" << 0x05 << "";
}

void TestTreeCommands::insert()
{
    QFETCH(QString, action);
    QFETCH(QString, current);
    QFETCH(QString, expectedShape);
    QFETCH(QString, expectedCurrent);
    QFETCH(QString, title);
    QFETCH(int, flags);
    QFETCH(QString, opened);

    Session s;
    // The first note is current from the start; the view can still be left without one.
    if (!current.isEmpty())
        s.ws.select(current);
    else
        s.window->tree()->selectionModel()->clearCurrentIndex();
    QCOMPARE(s.ws.currentId(), current);

    s.trigger(action);

    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(viewShape(*s.window), expectedShape);
    QCOMPARE(s.ws.currentId(), expectedCurrent);
    if (!title.isEmpty()) {
        const TaskData* note = s.window->tree()->currentTask()->data;
        QCOMPARE(note->name, title);
        QCOMPARE(int(note->flags), flags);
        // The editor shows the new note.
        QVERIFY(s.window->editor()->textEdit->isEnabled());
        QCOMPARE(s.window->editor()->textEdit->toPlainText(), QString());
    }
    if (!opened.isEmpty())
        QVERIFY(s.isExpanded(opened));
    QVERIFY(s.save()->isEnabled());
    QVERIFY(s.prompt.shown.isEmpty());
}

void TestTreeCommands::move_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("opened");

    QTest::newRow("up") << "moveUpAction"
                        << "Delta#0"
                        << "Alpha#0(Delta#0 Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
                        << "";
    QTest::newRow("up on the first row") << "moveUpAction"
                                         << "Alpha#0" << initialShape << "";
    QTest::newRow("down") << "moveDownAction"
                          << "Alpha#0"
                          << "Gamma#0(Beta#1(Lambda#1)) Alpha#0(Beta#0(Lambda#0) Delta#0) Epsilon#0"
                          << "";
    QTest::newRow("down on the last row") << "moveDownAction"
                                          << "Epsilon#0" << initialShape << "";
    QTest::newRow("left") << "moveLeftAction"
                          << "Delta#0"
                          << "Alpha#0(Beta#0(Lambda#0)) Delta#0 Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
                          << "";
    QTest::newRow("left on a top-level row") << "moveLeftAction"
                                             << "Gamma#0" << initialShape << "";
    // Only the one item moves: the other place of Beta keeps its children.
    QTest::newRow("left out of a clone")
        << "moveLeftAction"
        << "Lambda#1"
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1 Lambda#1) Epsilon#0"
        << "";
    QTest::newRow("right") << "moveRightAction"
                           << "Epsilon#0"
                           << "Alpha#0(Beta#0(Lambda#0) Delta#0) "
                              "Gamma#0(Epsilon#0 Beta#1(Lambda#1))"
                           << "Gamma#0";
    QTest::newRow("right on a first child") << "moveRightAction"
                                            << "Beta#0" << initialShape << "";
}

void TestTreeCommands::move()
{
    QFETCH(QString, action);
    QFETCH(QString, current);
    QFETCH(QString, expectedShape);
    QFETCH(QString, opened);

    Session s;
    s.ws.select(current);
    Task* moved = s.window->tree()->currentTask();
    QVERIFY(moved);
    QVERIFY(!s.save()->isEnabled());

    s.trigger(action);

    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(viewShape(*s.window), expectedShape);
    // The moved row stays current, also when nothing could move.
    QCOMPARE(s.window->tree()->currentTask(), moved);
    if (!opened.isEmpty())
        QVERIFY(s.isExpanded(opened));
    QVERIFY(s.save()->isEnabled());
    QVERIFY(s.prompt.shown.isEmpty());
}

void TestTreeCommands::moveIntoACloneKeepsTheNote()
{
    Session s;
    s.ws.select("Epsilon#0");
    s.trigger("moveRightAction");
    s.trigger("moveDownAction");
    const QString beside = "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1) Epsilon#0)";
    QCOMPARE(s.treeShape(), beside);

    // Below the clone Beta#1 the note would not be written; the move is refused.
    s.trigger("moveRightAction");
    QCOMPARE(s.treeShape(), beside);
    QCOMPARE(s.prompt.lines(),
             QStringList{"warning | Cannot move | This place of \"Beta\" is a linked copy. The "
                         "database keeps only what stands below the first place of a note, so "
                         "\"Epsilon\" would be lost at the next start.\nMove it below the first "
                         "place of \"Beta\" instead."});
    QCOMPARE(s.window->tree()->currentTask(), s.item("Epsilon#0"));

    // A clone may go there: its note stays where its first place is.
    s.ws.select("Delta#0");
    s.trigger("copyLinkAction");
    s.ws.select("Gamma#0");
    s.trigger("pasteLinkAction");
    s.ws.select("Delta#1");
    s.trigger("moveUpAction");
    s.trigger("moveRightAction");
    QCOMPARE(s.prompt.shown.size(), 1);
    QCOMPARE(s.item("Delta#1")->parent, s.item("Beta#1"));

    // Every note comes back from the database; the clone's own row below Beta#1 does not,
    // since a clone repeats its note's first place. Task rows are read before link rows.
    s.trigger("saveAction");
    s.trigger("reloadAction");
    QCOMPARE(s.treeShape(),
             "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Epsilon#0 Beta#1(Lambda#1))");
}

void TestTreeCommands::pasteLinksIntoEveryPlaceOfTheTarget()
{
    Session s;
    s.ws.select("Delta#0");
    s.trigger("copyLinkAction");
    QVERIFY(s.copyLink()->isEnabled());
    QVERIFY(s.pasteLink()->isEnabled());
    QVERIFY(s.moveLink()->isEnabled());
    QVERIFY(s.save()->isEnabled());
    QVERIFY(!s.isTinted("Delta#0"));

    // Pasted below Beta, whose note stands below Alpha and Gamma: Delta appears in both.
    s.settle();
    s.ws.select("Beta#1");
    QVERIFY(!s.isExpanded("Beta#1"));
    s.trigger("pasteLinkAction");

    const QString expected = "Alpha#0(Beta#0(Lambda#0 Delta#1) Delta#0) "
                             "Gamma#0(Beta#1(Lambda#1 Delta#2)) Epsilon#0";
    QCOMPARE(s.treeShape(), expected);
    QCOMPARE(viewShape(*s.window), expected);
    // The new place under the current item is shown and current.
    QCOMPARE(s.ws.currentId(), QString("Delta#2"));
    QVERIFY(s.isExpanded("Beta#1"));
    QVERIFY(s.isExpanded("Gamma#0"));
    for (const char* id : {"Delta#0", "Delta#1", "Delta#2"})
        QVERIFY2(s.isTinted(id), id);
    QVERIFY(!s.isTinted("Alpha#0"));
    const TaskData* delta = s.item("Delta#0")->data;
    QCOMPARE(s.item("Delta#2")->data, delta);
    QCOMPARE(delta->text, QString("Delta\nDelta text"));
    s.verifyLinkActionsReset();
    QVERIFY(s.save()->isEnabled());
    QVERIFY(s.prompt.shown.isEmpty());
}

void TestTreeCommands::refusedLink_data()
{
    QTest::addColumn<QString>("command"); // "paste" or "move"
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("pastedBefore"); // the same copy and paste done once already
    QTest::addColumn<bool>("sourceRemoved");

    for (const QString command : {"paste", "move"}) {
        const QByteArray c = command.toLatin1();
        QTest::newRow(c + " into a descendant") << command << "Alpha#0"
                                                << "Lambda#0" << false << false;
        QTest::newRow(c + " onto itself") << command << "Gamma#0"
                                          << "Gamma#0" << false << false;
        QTest::newRow(c + " into its own parent") << command << "Delta#0"
                                                  << "Alpha#0" << false << false;
        QTest::newRow(c + " into the same parent twice") << command << "Delta#0"
                                                         << "Epsilon#0" << true << false;
        QTest::newRow(c + " of a removed item") << command << "Delta#0"
                                                << "Epsilon#0" << false << true;
    }
}

// Nothing is created, and above all a refused move takes nothing away.
void TestTreeCommands::refusedLink()
{
    QFETCH(QString, command);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(bool, pastedBefore);
    QFETCH(bool, sourceRemoved);

    Session s;
    if (pastedBefore) {
        s.ws.select(source);
        s.trigger("copyLinkAction");
        s.ws.select(target);
        s.trigger("pasteLinkAction");
    }
    s.ws.select(source);
    s.trigger("copyLinkAction");
    if (sourceRemoved) {
        s.trigger("removeAction");
        // Removing disables pasting, so the slots are called as a stale action would.
    }
    s.ws.select(target);
    const QString before = s.treeShape();
    s.settle();

    if (command == "paste") {
        s.window->onPasteLinkTask();
        s.verifyLinkActionsReset();
    } else {
        s.window->onMoveLinkTask();
    }

    QCOMPARE(s.treeShape(), before);
    QCOMPARE(viewShape(*s.window), before);
    QCOMPARE(s.ws.currentId(), target);
    QVERIFY(s.save()->isEnabled());
    QVERIFY(s.prompt.shown.isEmpty());
}

namespace
{

// Chains of notes nested 90 deep, each chain's deepest note linking the next chain: the first
// chain of each prefix reaches 540 levels through the clones, within the bound alone.
QByteArray deepChains(const QByteArray& prefix)
{
    QByteArray xml;
    for (int chain = 0; chain < 6; ++chain) {
        for (int level = 0; level < 90; ++level) {
            const QByteArray id =
                prefix + QByteArray::number(chain) + "_" + QByteArray::number(level);
            xml += "<task name=\"" + id + "\" id=\"" + id + "\" flags=\"5\">";
        }
        if (chain < 5)
            xml += "<link with=\"" + prefix + QByteArray::number(chain + 1) + "_0\"/>";
        for (int level = 0; level < 90; ++level)
            xml += "</task>";
        xml += "\n";
    }
    return xml;
}

} // namespace

void TestTreeCommands::linkBeyondTheDepthBound_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("paste") << "paste";
    QTest::newRow("move") << "move";
}

// Each chain system alone is within the bound; a link of one below the deepest place of the
// other would not be, and is refused with a box before anything changes.
void TestTreeCommands::linkBeyondTheDepthBound()
{
    QFETCH(QString, command);

    Session s("<task name=\"root\">\n" + deepChains("x") + deepChains("y") + "</task>\n");
    QVERIFY(s.window->taskModel()->isLoaded());
    QVERIFY(s.prompt.shown.isEmpty());
    s.ws.select("x0_0#0");
    s.trigger("copyLinkAction");
    s.ws.select("y5_89#0");
    const QString before = s.treeShape();

    if (command == "paste")
        s.window->onPasteLinkTask();
    else
        s.window->onMoveLinkTask();

    QCOMPARE(s.prompt.lines(),
             QStringList{QString("warning | Link | The link was not made: the tree would then hold "
                                 "more than %1 items or go more than %2 levels deep, beyond what "
                                 "can be shown and saved.")
                             .arg(maxTreeItems)
                             .arg(maxTreeDepth)});
    QCOMPARE(s.treeShape(), before);
    QCOMPARE(s.ws.currentId(), QString("y5_89#0"));
    // The link source stays, so that it can go somewhere shallower.
    QVERIFY(s.pasteLink()->isEnabled());
    s.ws.select("y0_0#0");
    s.window->onPasteLinkTask();
    QCOMPARE(s.prompt.shown.size(), 1);
    QCOMPARE(s.item("y0_0#0")->childCount(), 2);
}

void TestTreeCommands::moveLink_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("expectedCurrent");

    QTest::newRow("into another parent")
        << "Delta#0"
        << "Gamma#0"
        << "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1) Delta#1) Epsilon#0"
        << "Delta#1";
    QTest::newRow("with its subtree") << "Alpha#0"
                                      << "Epsilon#0"
                                      << "Gamma#0(Beta#1(Lambda#1)) "
                                         "Epsilon#0(Alpha#1(Beta#2(Lambda#2) Delta#1))"
                                      << "Alpha#1";
    QTest::newRow("up to an ancestor")
        << "Lambda#0"
        << "Alpha#0"
        << "Alpha#0(Beta#0 Delta#0 Lambda#2) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
        << "Lambda#2";
    // Beta stands in two places. Taking Lambda out the way remove does would destroy every
    // item of Lambda, the new one too, and the note with them; only the one item goes.
    QTest::newRow("out of a parent in two places")
        << "Lambda#0"
        << "Epsilon#0"
        << "Alpha#0(Beta#0 Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0(Lambda#2)"
        << "Lambda#2";
}

void TestTreeCommands::moveLink()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, expectedShape);
    QFETCH(QString, expectedCurrent);

    Session s;
    const QString noteId = source.section('#', 0, 0);
    makeFolder(s.ws, noteId, 2);
    s.ws.select(source);
    TaskData* note = s.window->tree()->currentTask()->data;
    const QString text = note->text;
    s.trigger("copyLinkAction");
    s.ws.select(target);
    s.settle();

    s.trigger("moveLinkAction");

    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(viewShape(*s.window), expectedShape);
    QCOMPARE(s.ws.currentId(), expectedCurrent);
    QVERIFY(s.isExpanded(target));
    // The same note, under the same id and with its text.
    QCOMPARE(s.window->tree()->currentTask()->data, note);
    QCOMPARE(itemsById.value(noteId), note);
    QCOMPARE(note->id, noteId);
    QCOMPARE(note->text, text);
    // No question about the image folder, which keeps its files.
    QVERIFY(s.prompt.shown.isEmpty());
    QCOMPARE(QDir(s.ws.path("img/" + noteId)).entryList(QDir::Files).size(), 2);
    s.verifyLinkActionsReset();
    QVERIFY(s.save()->isEnabled());

    // The remembered item is gone: a stale paste creates nothing.
    s.ws.select("Epsilon#0");
    const QString after = s.treeShape();
    s.window->onPasteLinkTask();
    QCOMPARE(s.treeShape(), after);
}

void TestTreeCommands::remove_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("files"); // in the note's image folder; -1: no folder
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("expectedCurrent");
    QTest::addColumn<bool>("folderKept");
    QTest::addColumn<QStringList>("boxes");

    const QString withoutDelta = "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0";
    const QStringList question{"warning |  | Folder img/Delta is not empty and contains 2 "
                               "files! .Delete folder ? "};
    QTest::newRow("two files, Yes")
        << "Delta#0" << 2 << true << withoutDelta << "Beta#0" << false << question;
    QTest::newRow("two files, No")
        << "Delta#0" << 2 << false << withoutDelta << "Beta#0" << true << question;
    QTest::newRow("empty folder") << "Delta#0" << 0 << true << withoutDelta << "Beta#0" << false
                                  << QStringList();
    QTest::newRow("no folder") << "Delta#0" << -1 << true << withoutDelta << "Beta#0" << false
                               << QStringList();
    // The row below takes over when there is none above.
    QTest::newRow("first row") << "Alpha#0" << -1 << true << "Gamma#0(Beta#1(Lambda#1)) Epsilon#0"
                               << "Gamma#0" << false << QStringList();
    // The note lives on in its other place, so its folder is not looked at. With no row left
    // beside it, the parent takes over.
    QTest::newRow("one of two clones")
        << "Beta#1" << 2 << true << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0 Epsilon#0"
        << "Gamma#0" << true << QStringList();
}

void TestTreeCommands::remove()
{
    QFETCH(QString, current);
    QFETCH(int, files);
    QFETCH(bool, answer);
    QFETCH(QString, expectedShape);
    QFETCH(QString, expectedCurrent);
    QFETCH(bool, folderKept);
    QFETCH(QStringList, boxes);

    Session s;
    const QString noteId = current.section('#', 0, 0);
    makeFolder(s.ws, noteId, files);
    s.ws.select(current);
    s.trigger("copyLinkAction");
    s.settle();
    s.prompt.answers = {answer};

    s.trigger("removeAction");

    QCOMPARE(s.prompt.lines(), boxes);
    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(viewShape(*s.window), expectedShape);
    QCOMPARE(s.ws.currentId(), expectedCurrent);
    QCOMPARE(QFileInfo::exists(s.ws.path("img/" + noteId)), folderKept);
    if (folderKept && files > 0)
        QCOMPARE(QDir(s.ws.path("img/" + noteId)).entryList(QDir::Files).size(), files);
    s.verifyLinkActionsReset();
    QVERIFY(s.save()->isEnabled());
    if (noteId == "Beta") {
        // The surviving place loses its tint.
        QVERIFY(itemsById.contains("Beta"));
        QVERIFY(!s.isTinted("Beta#0"));
    } else {
        QVERIFY(!itemsById.contains(noteId));
    }
}

// The note lives on in its other place and keeps what was typed into it.
void TestTreeCommands::removeKeepsEditsOfASurvivingClone()
{
    Session s;
    s.ws.select("Beta#1");
    QTextBrowser* edit = s.window->editor()->textEdit;
    QVERIFY(edit->isEnabled());
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, " typed");
    QCOMPARE(edit->toPlainText(), QString("Beta\nBeta text typed"));

    s.trigger("removeAction");

    QCOMPARE(s.ws.currentId(), QString("Gamma#0"));
    QCOMPARE(itemsById.value("Beta")->text, QString("Beta\nBeta text typed"));
    QCOMPARE(s.item("Beta#0")->data->text, QString("Beta\nBeta text typed"));
    QVERIFY(s.prompt.shown.isEmpty());
}

// With the tree's last row gone no row is current; the editor must not stay open on the
// removed note, where typing would reach nothing.
void TestTreeCommands::removeLastRowClosesEditor()
{
    Session s("<task name=\"root\">\n"
              "    <task name=\"Solo\" id=\"Solo\" flags=\"5\" text=\"Solo\"/>\n"
              "</task>\n");
    s.ws.select("Solo#0");
    QTextBrowser* edit = s.window->editor()->textEdit;
    QVERIFY(edit->isEnabled());

    s.trigger("removeAction");

    QCOMPARE(s.treeShape(), QString());
    QCOMPARE(s.ws.currentId(), QString());
    QVERIFY(!edit->isEnabled());
    QVERIFY(s.save()->isEnabled());
}

void TestTreeCommands::removeWithoutCurrentItem()
{
    Session s;
    s.ws.select("Delta#0");
    s.trigger("copyLinkAction");
    s.window->tree()->setCurrentIndex(QModelIndex());
    s.settle();

    s.trigger("removeAction");

    QCOMPARE(s.treeShape(), initialShape);
    QVERIFY(!s.save()->isEnabled());
    // The copied item is still offered for pasting.
    QVERIFY(s.pasteLink()->isEnabled());
    QVERIFY(s.prompt.shown.isEmpty());
}

void TestTreeCommands::columns_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<bool>("planned");
    QTest::addColumn<bool>("elapsed");
    QTest::addColumn<bool>("math");

    QTest::newRow("planned on") << QStringList{"showPlannedAction"}
                                << QStringList{"root", "Planned"} << true << false << false;
    QTest::newRow("elapsed on") << QStringList{"showElapsedAction"}
                                << QStringList{"root", "Elapsed"} << false << true << false;
    QTest::newRow("both on") << QStringList{"showElapsedAction", "showPlannedAction"}
                             << QStringList{"root", "Planned", "Elapsed"} << true << true << false;
    QTest::newRow("planned off again")
        << QStringList{"showPlannedAction", "showElapsedAction", "showPlannedAction"}
        << QStringList{"root", "Elapsed"} << false << true << false;
    QTest::newRow("all off again") << QStringList{"showPlannedAction", "showPlannedAction"}
                                   << QStringList{"root"} << false << false << false;
    QTest::newRow("math") << QStringList{"mathAction"} << QStringList{"root"} << false << false
                          << true;
}

void TestTreeCommands::columns()
{
    QFETCH(QStringList, switches);
    QFETCH(QStringList, headers);
    QFETCH(bool, planned);
    QFETCH(bool, elapsed);
    QFETCH(bool, math);

    Session s;
    s.ws.select("Lambda#1");
    for (const QString& text : switches)
        s.trigger(text);

    QCOMPARE(settings.planned_time, planned);
    QCOMPARE(settings.elapsed_time, elapsed);
    QCOMPARE(settings.math_enabled, math);
    // The view shows the columns at once, and the current row stays.
    QHeaderView* header = s.window->tree()->header();
    QCOMPARE(header->count(), headers.size());
    QStringList shown;
    for (int section = 0; section < header->count(); ++section)
        shown << s.window->proxy()->headerData(section, Qt::Horizontal).toString();
    QCOMPARE(shown, headers);
    QCOMPARE(s.window->proxy()->columnCount(), headers.size());
    QCOMPARE(s.ws.currentId(), QString("Lambda#1"));
    QCOMPARE(viewShape(*s.window), initialShape);
}

void TestTreeCommands::undoRedo_data()
{
    // The steps: an item id selects, an action's name triggers it, "planned <id> <value>" and
    // "tick <id>" edit a cell. Only the last step is undone and redone.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("undoText");

    const auto row = [](const char* name, const QStringList& steps, const char* undoText) {
        QTest::newRow(name) << steps << QString(undoText);
    };
    row("insert a task", {"Delta#0", "insertTaskAction"}, "Undo insert task");
    row("insert below a clone", {"Beta#1", "insertSubNoteAction"}, "Undo insert subnote");
    row("move up", {"Delta#0", "moveUpAction"}, "Undo move up “Delta”");
    row("move left out of a clone", {"Lambda#1", "moveLeftAction"}, "Undo move left “Lambda”");
    row("move right", {"Epsilon#0", "moveRightAction"}, "Undo move right “Epsilon”");
    row("paste a link", {"Delta#0", "copyLinkAction", "Gamma#0", "pasteLinkAction"},
        "Undo paste link to “Delta”");
    row("move a link", {"Lambda#0", "copyLinkAction", "Epsilon#0", "moveLinkAction"},
        "Undo move “Lambda”");
    row("remove below a clone", {"Lambda#1", "removeAction"}, "Undo remove “Lambda”");
    row("remove a note's first place", {"Beta#0", "removeAction"}, "Undo remove “Beta”");
    row("remove a branch", {"Alpha#0", "removeAction"}, "Undo remove “Alpha”");
    row("sort", {"Alpha#0", "moveDownAction", "sortAction"}, "Undo sort by title");
    row("tick", {"tick Delta#0"}, "Undo tick “Delta”");
    row("planned value", {"showPlannedAction", "planned Beta#1 2.5"},
        "Undo planned value of “Beta”");
}

// Undo gives back the very bytes the tree had before the command, redo those it had after.
void TestTreeCommands::undoRedo()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, undoText);

    Session s;
    TaskModel* model = s.window->taskModel();
    QAction* undo = s.ws.action("undoAction");
    QAction* redo = s.ws.action("redoAction");
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QByteArray before;
    QString shapeBefore;
    for (const QString& step : steps) {
        before = model->toXml();
        shapeBefore = s.treeShape();
        const QStringList words = step.split(' ');
        if (words.first() == "tick") {
            model->setData(model->indexOfTask(s.item(words.at(1))), Qt::Checked,
                           Qt::CheckStateRole);
        } else if (words.first() == "planned") {
            model->setData(model->indexOfTask(s.item(words.at(1))).siblingAtColumn(1), words.at(2));
        } else if (step.endsWith("Action")) {
            s.trigger(step);
        } else {
            s.ws.select(step);
        }
    }
    const QByteArray after = model->toXml();
    const QString shapeAfter = s.treeShape();
    QVERIFY(after != before);
    QCOMPARE(undo->text(), undoText);
    s.settle();

    undo->trigger();
    QCOMPARE(model->toXml(), before);
    QCOMPARE(s.treeShape(), shapeBefore);
    QCOMPARE(viewShape(*s.window), shapeBefore);
    QVERIFY(s.save()->isEnabled());
    QVERIFY(redo->isEnabled());
    QCOMPARE(redo->text(), "Redo" + undoText.mid(4));

    redo->trigger();
    QCOMPARE(model->toXml(), after);
    QCOMPARE(s.treeShape(), shapeAfter);
    QCOMPARE(viewShape(*s.window), shapeAfter);
    QVERIFY(!redo->isEnabled());
}

void TestTreeCommands::undoBringsBackTheImageFolder_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("desktop trash") << true;
    QTest::newRow("holding folder") << false;
}

void TestTreeCommands::undoBringsBackTheImageFolder()
{
    QFETCH(bool, trash);

    Session s;
    if (!trash)
        installTrashMover([](const QString&, QString*) { return false; });
    makeFolder(s.ws, "Delta", 2);
    const QString keptAt =
        trash ? s.ws.path("Trash/files/Delta") : s.ws.path("img/.removed-images/Delta");
    s.ws.select("Delta#0");
    s.prompt.answers = {true};
    s.trigger("removeAction");
    QVERIFY(!QFileInfo::exists(s.ws.path("img/Delta")));
    QCOMPARE(QDir(keptAt).entryList(QDir::Files).size(), 2);

    s.trigger("undoAction");
    QCOMPARE(s.ws.currentId(), QString("Delta#0"));
    QCOMPARE(QDir(s.ws.path("img/Delta")).entryList(QDir::Files).size(), 2);
    QVERIFY(!QFileInfo::exists(keptAt));
    QVERIFY(!QFileInfo::exists(s.ws.path("Trash/info/Delta.trashinfo")));

    // Done again without asking again: the answer was given.
    s.trigger("redoAction");
    QVERIFY(!QFileInfo::exists(s.ws.path("img/Delta")));
    QCOMPARE(QDir(keptAt).entryList(QDir::Files).size(), 2);
    QCOMPARE(s.prompt.shown.size(), 1);

    // Once the history lets go, the holding folder goes; the desktop's trash keeps its own.
    s.window->document()->history()->clear();
    QCOMPARE(QFileInfo::exists(keptAt), trash);
    QVERIFY(!QFileInfo::exists(s.ws.path("img/.removed-images")));
}

// An undo is a change like any other: shown, saved and handed to the sync script, and the
// file written after undoing equals the one written before the command.
void TestTreeCommands::undoneRemovalSaved()
{
    Session s;
    s.window->onSaveXml();
    const QByteArray saved = Workspace::read(s.ws.path("db.xml"));
    QVERIFY(!s.save()->isEnabled());
    settings.changed_id.clear();

    s.ws.select("Lambda#1");
    s.trigger("removeAction");
    s.window->onSaveXml();
    QVERIFY(Workspace::read(s.ws.path("db.xml")) != saved);

    s.trigger("undoAction");
    QVERIFY(s.save()->isEnabled());
    for (const char* id : {"Lambda#0", "Lambda#1"})
        QCOMPARE(s.window->taskModel()
                     ->indexOfTask(s.item(id))
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .weight(),
                 QFont::Bold);
    QVERIFY(settings.changed_id.contains("Lambda#0"));
    s.window->onSaveXml();
    QCOMPARE(Workspace::read(s.ws.path("db.xml")), saved);
    QVERIFY(!s.save()->isEnabled());
}

void TestTreeCommands::reloadEndsTheHistory()
{
    Session s;
    installTrashMover([](const QString&, QString*) { return false; });
    makeFolder(s.ws, "Delta", 1);
    s.ws.select("Delta#0");
    s.prompt.answers = {true};
    s.trigger("removeAction");
    QVERIFY(QFileInfo::exists(s.ws.path("img/.removed-images/Delta")));
    QVERIFY(s.ws.action("undoAction")->isEnabled());

    // The reload asks first, as it throws the unsaved removal away; its default, No, keeps
    // everything.
    s.prompt.answers.clear();
    s.trigger("reloadAction");
    QCOMPARE(s.prompt.shown.last().title, QString("Reload"));
    QCOMPARE(s.window->document()->history()->count(), 1);
    QVERIFY(!s.item("Delta#0"));

    s.prompt.answers = {true};
    s.trigger("reloadAction");
    QVERIFY(s.item("Delta#0"));
    QCOMPARE(s.window->document()->history()->count(), 0);
    QVERIFY(!s.ws.action("undoAction")->isEnabled());
    QVERIFY(!QFileInfo::exists(s.ws.path("img/.removed-images")));
}

void TestTreeCommands::oneUndoOrder_data()
{
    // The steps: an item id selects, an action's name triggers it, "type <text>" types at the
    // end of the current note's text, "title <text>" types where the cursor is (over the
    // selected title of a new note), "pause" lets the typing pause. Then everything is undone,
    // last first, and done again.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("undoTexts");

    QTest::newRow("typing, then a command")
        << QStringList{"Delta#0", "type  one", "moveUpAction"}
        << QStringList{"Undo move up “Delta”", "Undo typing in “Delta”"};
    QTest::newRow("a command, then typing")
        << QStringList{"Delta#0", "moveUpAction", "type  one"}
        << QStringList{"Undo typing in “Delta”", "Undo move up “Delta”"};
    QTest::newRow("a pause splits the typing")
        << QStringList{"Delta#0", "type  one", "pause", "type  two"}
        << QStringList{"Undo typing in “Delta”", "Undo typing in “Delta”"};
    QTest::newRow("leaving the note ends the run")
        << QStringList{"Delta#0", "type  one", "Beta#1", "type  two", "Delta#0", "type  three"}
        << QStringList{"Undo typing in “Delta”", "Undo typing in “Beta”", "Undo typing in “Delta”"};
    QTest::newRow("a new note named, another removed")
        << QStringList{"Delta#0", "insertNoteAction", "title Plans", "Epsilon#0", "removeAction"}
        << QStringList{"Undo remove “Epsilon”", "Undo typing in “Plans”", "Undo insert note"};
    QTest::newRow("typing a title, then moving the note")
        << QStringList{"Delta#0",     "type  one",      "Beta#0",
                       "title Zeta ", "moveDownAction", "type  two"}
        << QStringList{"Undo typing in “Zeta Beta”", "Undo move down “Zeta Beta”",
                       "Undo typing in “Zeta Beta”", "Undo typing in “Delta”"};
}

// The one undo takes back the user's changes in the order made, tree commands and typing
// alike, each giving back the very tree it found; redo does them again.
void TestTreeCommands::oneUndoOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, undoTexts);

    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window));
    TaskModel* model = s.window->taskModel();
    ItemView* editor = s.window->editor();
    QTextBrowser* edit = editor->textEdit;
    // The tree with the typing in it; storing the editor ends no run.
    const auto state = [&] {
        s.window->document()->storeEditor();
        return model->toXml();
    };
    QList<QByteArray> states{state()};
    for (const QString& step : steps) {
        if (step == "pause") {
            emit editor->typing->paused();
        } else if (step.startsWith("type ") || step.startsWith("title ")) {
            if (step.startsWith("type "))
                edit->moveCursor(QTextCursor::End);
            QTest::keyClicks(edit, step.section(' ', 1));
        } else if (step.endsWith("Action")) {
            s.trigger(step);
        } else {
            s.ws.select(step);
        }
        if (state() != states.last())
            states << state();
    }
    QCOMPARE(states.size(), undoTexts.size() + 1);

    QAction* undo = s.ws.action("undoAction");
    QAction* redo = s.ws.action("redoAction");
    for (int i = 0; i < undoTexts.size(); ++i) {
        QCOMPARE(undo->text(), undoTexts.at(i));
        undo->trigger();
        QCOMPARE(state(), states.at(states.size() - 2 - i));
        QCOMPARE(redo->text(), "Redo" + undoTexts.at(i).mid(4));
    }
    QVERIFY(!undo->isEnabled());
    // The editor shows what was undone last, as it is now.
    QCOMPARE(edit->toPlainText(), s.window->tree()->currentTask()->data->text);
    for (int i = undoTexts.size() - 1; i >= 0; --i) {
        redo->trigger();
        QCOMPARE(state(), states.at(states.size() - 1 - i));
    }
    QVERIFY(!redo->isEnabled());
    QCOMPARE(undo->text(), undoTexts.first());
}

// The standard keys and the tool bar's arrow reach the one undo wherever the focus is: after a
// new note the focus is in its text, and Ctrl+Z there takes the note away.
void TestTreeCommands::oneUndoKeys()
{
    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.ws.select("Delta#0");
    s.trigger("insertNoteAction");
    QTextBrowser* edit = s.window->editor()->textEdit;
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(s.treeShape(), initialShape);

    s.window->tree()->setFocus();
    QTest::keyClick(s.window->tree(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(s.ws.currentId(), QString("temp_task#0"));
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "x");
    QCOMPARE(s.window->tree()->currentTask()->data->name, QString("x"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->toPlainText(), QString());
    QCOMPARE(s.window->tree()->currentTask()->data->name, QString("new note"));
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(edit->toPlainText(), QString("x"));

    // The tool bar's arrow is the same action.
    auto* toolBar = s.window->findChild<QToolBar*>();
    QVERIFY(toolBar->actions().contains(s.ws.action("undoAction")));
}

void TestTreeCommands::deleteKey_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("expectedShape");
    QTest::newRow("below the top")
        << "Delta#0"
        << "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0";
    QTest::newRow("at the top") << "Epsilon#0"
                                << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1))";
}

// Delete in the tree is the remove button: the same question about the note's pictures, and
// the one undo brings the note and its folder back.
void TestTreeCommands::deleteKey()
{
    QFETCH(QString, current);
    QFETCH(QString, expectedShape);

    Session s;
    installTrashMover([](const QString&, QString*) { return false; });
    const QString folder = current.section('#', 0, 0);
    makeFolder(s.ws, folder, 2);
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.ws.select(current);
    s.window->tree()->setFocus();
    s.prompt.answers = {true};
    QTest::keyClick(s.window->tree(), Qt::Key_Delete);
    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(s.prompt.shown.size(), 1);
    QVERIFY(s.prompt.lines().first().contains("contains 2 files"));
    QVERIFY(!QFileInfo::exists(s.ws.path("img/" + folder)));

    QCOMPARE(s.ws.action("undoAction")->text(), "Undo remove “" + folder + "”");
    s.trigger("undoAction");
    QCOMPARE(s.treeShape(), initialShape);
    QCOMPARE(QDir(s.ws.path("img/" + folder)).entryList(QDir::Files).size(), 2);
}

void TestTreeCommands::cutCopyPaste_data()
{
    // The steps: an item id selects, "cut", "copy", "paste" press the keys in the tree.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expectedShape");
    QTest::addColumn<QString>("undoText"); // empty: nothing happened

    QTest::newRow("copy and paste makes a clone")
        << QStringList{"Delta#0", "copy", "Gamma#0", "paste"}
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1) Delta#1) Epsilon#0"
        << "Undo paste link to “Delta”";
    QTest::newRow("cut and paste moves")
        << QStringList{"Delta#0", "cut", "Gamma#0", "paste"}
        << "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1) Delta#1) Epsilon#0"
        << "Undo move “Delta”";
    QTest::newRow("a copy after a cut only clones")
        << QStringList{"Delta#0", "cut", "copy", "Epsilon#0", "paste"}
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0(Delta#1)"
        << "Undo paste link to “Delta”";
    QTest::newRow("nothing into itself")
        << QStringList{"Alpha#0", "cut", "Delta#0", "paste"} << initialShape << "";
    QTest::newRow("nothing without a copy")
        << QStringList{"Gamma#0", "paste"} << initialShape << "";
}

// Ctrl+X, Ctrl+C and Ctrl+V in the tree cut, copy and paste notes through the link commands,
// undone as one command; the title goes to the clipboard as before.
void TestTreeCommands::cutCopyPaste()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expectedShape);
    QFETCH(QString, undoText);

    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    MyTreeView* tree = s.window->tree();
    const QHash<QString, QKeySequence> keys{
        {"cut", QKeySequence::Cut}, {"copy", QKeySequence::Copy}, {"paste", QKeySequence::Paste}};
    for (const QString& step : steps) {
        if (keys.contains(step)) {
            tree->setFocus();
            QTest::keySequence(tree, keys.value(step));
        } else {
            s.ws.select(step);
        }
    }
    QCOMPARE(s.treeShape(), expectedShape);
    if (steps.contains("copy") || steps.contains("cut"))
        QCOMPARE(QGuiApplication::clipboard()->text(), steps.first().section('#', 0, 0));
    if (undoText.isEmpty()) {
        QVERIFY(!s.ws.action("undoAction")->isEnabled());
        return;
    }
    QCOMPARE(s.ws.action("undoAction")->text(), undoText);
    s.trigger("undoAction");
    QCOMPARE(s.treeShape(), initialShape);
}

// Alt+arrows move the note while the tree has the focus, and the line while the text has.
void TestTreeCommands::moveKeys()
{
    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.ws.select("Delta#0");
    MyTreeView* tree = s.window->tree();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(s.treeShape(),
             QString("Alpha#0(Delta#0 Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"));
    QTest::keyClick(tree, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(s.treeShape(), initialShape);
    QTest::keyClick(tree, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(s.treeShape(),
             QString("Alpha#0(Beta#0(Lambda#0)) Delta#0 Gamma#0(Beta#1(Lambda#1)) Epsilon#0"));
    QTest::keyClick(tree, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(s.treeShape(),
             QString("Alpha#0(Delta#0 Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0"));

    QTextBrowser* edit = s.window->editor()->textEdit;
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(edit->toPlainText(), QString("Delta text\nDelta"));
    // The note stays where it was.
    const Task* moved = s.window->tree()->currentTask();
    QCOMPARE(moved->parent, s.item("Alpha#0"));
    QCOMPARE(moved->row(), 0);
}

// Tab and Shift+Tab go round the tree, the search field and the text.
void TestTreeCommands::tabGoesRound()
{
    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.ws.select("Delta#0");
    QWidget* tree = s.window->tree();
    QWidget* search = s.window->searchField();
    QWidget* text = s.window->editor()->textEdit;
    tree->setFocus();
    for (QWidget* next : {search, text, tree}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    for (QWidget* previous : {text, search, tree}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), previous);
    }
    // The text stays as it was: Tab typed nothing into it.
    QCOMPARE(s.item("Delta#0")->data->text, QString("Delta\nDelta text"));
}

void TestTreeCommands::toolTipsShowTheKeys()
{
    Session s;
    int withKeys = 0;
    for (const QAction* action : s.window->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
            continue;
        ++withKeys;
        QVERIFY2(action->toolTip().contains(action->shortcut().toString(QKeySequence::NativeText)),
                 qPrintable(action->objectName() + ": " + action->toolTip()));
    }
    QVERIFY(withKeys > 10);
    // A text that changes takes its key along.
    s.ws.select("Delta#0");
    s.trigger("moveUpAction");
    QAction* undo = s.ws.action("undoAction");
    QCOMPARE(undo->toolTip(),
             "Undo move up “Delta” (" +
                 QKeySequence::listToString(undo->shortcuts(), QKeySequence::NativeText) + ")");
}

void TestTreeCommands::treeContextMenu_data()
{
    QTest::addColumn<QString>("copied"); // the note remembered by "Copy link", if any
    QTest::addColumn<QString>("at");     // the row under the pointer; empty: below the rows
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    const QStringList always{"insertNoteAction", "insertSubNoteAction", "insertTaskAction",
                             "renameAction",     "copyLinkAction",      "sortAction",
                             "removeAction"};
    QTest::newRow("nothing copied")
        << ""
        << "Delta#0" << always << QStringList{"moveHereAction", "cloneHereAction"};
    QTest::newRow("copied, another branch")
        << "Delta#0"
        << "Gamma#0" << always + QStringList{"moveHereAction", "cloneHereAction"} << QStringList();
    QTest::newRow("copied, below itself")
        << "Alpha#0"
        << "Delta#0" << always << QStringList{"moveHereAction", "cloneHereAction"};
    QTest::newRow("copied, its own parent")
        << "Delta#0"
        << "Alpha#0" << always << QStringList{"moveHereAction", "cloneHereAction"};
    QTest::newRow("below the rows") << ""
                                    << "" << QStringList{"newAction"} << QStringList();
}

// The tree's menu offers the commands for the row under the pointer, which becomes current;
// moving or cloning there only where the commands would.
void TestTreeCommands::treeContextMenu()
{
    QFETCH(QString, copied);
    QFETCH(QString, at);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    Session s;
    if (!copied.isEmpty()) {
        s.ws.select(copied);
        s.trigger("copyLinkAction");
    }
    s.ws.select("Epsilon#0");
    const QModelIndex row =
        at.isEmpty()
            ? QModelIndex()
            : s.window->proxy()->mapFromSource(s.window->taskModel()->indexOfTask(s.item(at)));
    std::unique_ptr<QMenu> menu(s.window->treeMenuAt(row));
    QStringList entries;
    for (const QAction* entry : menu->actions())
        if (!entry->isSeparator())
            entries << entry->objectName();
    QCOMPARE(QSet<QString>(entries.begin(), entries.end()),
             QSet<QString>(enabled.begin(), enabled.end()) +
                 QSet<QString>(disabled.begin(), disabled.end()));
    for (const QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        QVERIFY2(entry->isEnabled() == enabled.contains(entry->objectName()),
                 qPrintable(entry->objectName()));
    }
    if (at.isEmpty())
        return;
    QCOMPARE(s.ws.currentId(), at);
    if (enabled.contains("moveHereAction")) {
        menu->findChild<QAction*>("moveHereAction")->trigger();
        QCOMPARE(s.ws.action("undoAction")->text(),
                 "Undo move “" + s.item(s.ws.currentId())->data->name + "”");
    }
}

// The text's menu is Qt's, with the one undo in place of the text's own, the time marks and
// the picture from the clipboard.
void TestTreeCommands::editorContextMenu()
{
    Session s;
    s.ws.select("Delta#0");
    std::unique_ptr<QMenu> menu(s.window->editorMenuAt(QPoint(5, 5)));
    QStringList names;
    for (const QAction* entry : menu->actions())
        names << entry->objectName();
    for (const char* name :
         {"undoAction", "redoAction", "edit-copy", "edit-paste", "timerNowAction",
          "timerStartAction", "timerStopAction", "insertImageAction"})
        QVERIFY2(names.contains(name), name);
    QVERIFY(!names.contains("edit-undo"));
    QVERIFY(!names.contains("edit-redo"));
}

void TestTreeCommands::dragAndDrop_data()
{
    // The item dragged, with Ctrl (a clone) or not, dropped on a row (-1) or before the row
    // of the parent ("" the top); an empty shape: the drop is refused.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<bool>("clone");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expectedShape");

    QTest::newRow("move into another branch")
        << "Delta#0" << false << "Epsilon#0" << -1
        << "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0(Delta#0)";
    QTest::newRow("move between top rows")
        << "Epsilon#0" << false << "" << 0
        << "Epsilon#0 Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1))";
    QTest::newRow("move down among its siblings")
        << "Beta#0" << false << "Alpha#0" << 2
        << "Alpha#0(Delta#0 Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0";
    QTest::newRow("move to the top")
        << "Delta#0" << false << "" << 3
        << "Alpha#0(Beta#0(Lambda#0)) Gamma#0(Beta#1(Lambda#1)) Epsilon#0 Delta#0";
    QTest::newRow("clone onto a row")
        << "Delta#0" << true << "Epsilon#0" << -1
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Beta#1(Lambda#1)) Epsilon#0(Delta#1)";
    QTest::newRow("clone between rows")
        << "Delta#0" << true << "Gamma#0" << 0
        << "Alpha#0(Beta#0(Lambda#0) Delta#0) Gamma#0(Delta#1 Beta#1(Lambda#1)) Epsilon#0";
    QTest::newRow("move into itself") << "Alpha#0" << false << "Alpha#0" << -1 << "";
    QTest::newRow("move below itself") << "Alpha#0" << false << "Beta#0" << 0 << "";
    QTest::newRow("move a note's first place below a clone")
        << "Delta#0" << false << "Beta#1" << -1 << "";
    QTest::newRow("move next to its other place") << "Lambda#0" << false << "Beta#1" << 0 << "";
    QTest::newRow("clone to the top") << "Delta#0" << true << "" << 0 << "";
    QTest::newRow("clone into its own parent") << "Delta#0" << true << "Alpha#0" << -1 << "";
    QTest::newRow("clone below itself") << "Alpha#0" << true << "Delta#0" << -1 << "";
}

// What the tree view's drop hands its model: the move or the clone as one command, undone and
// done again as one; a refused drop is refused before it, and changes nothing.
void TestTreeCommands::dragAndDrop()
{
    QFETCH(QString, dragged);
    QFETCH(bool, clone);
    QFETCH(QString, parent);
    QFETCH(int, row);
    QFETCH(QString, expectedShape);

    Session s;
    ProxyModel* proxy = s.window->proxy();
    const auto shown = [&](const QString& id) {
        return id.isEmpty() ? QModelIndex()
                            : proxy->mapFromSource(s.window->taskModel()->indexOfTask(s.item(id)));
    };
    s.ws.select("Epsilon#0");
    std::unique_ptr<QMimeData> data(proxy->mimeData({shown(dragged)}));
    const Qt::DropAction action = clone ? Qt::CopyAction : Qt::MoveAction;
    const bool takes = !expectedShape.isEmpty();
    // As the view gives them: no column for a drop on a row.
    const int column = row < 0 ? -1 : 0;
    QCOMPARE(proxy->canDropMimeData(data.get(), action, row, column, shown(parent)), takes);
    QCOMPARE(proxy->dropMimeData(data.get(), action, row, column, shown(parent)), takes);
    if (!takes) {
        QCOMPARE(s.treeShape(), initialShape);
        QVERIFY(!s.ws.action("undoAction")->isEnabled());
        return;
    }
    QCOMPARE(s.treeShape(), expectedShape);
    QCOMPARE(viewShape(*s.window), expectedShape);
    // The note dropped is current where it landed.
    QCOMPARE(s.window->tree()->currentTask()->data->name, dragged.section('#', 0, 0));
    QVERIFY(s.save()->isEnabled());
    QCOMPARE(s.ws.action("undoAction")->text(),
             QString(clone ? "Undo clone “%1”" : "Undo move “%1”").arg(dragged.section('#', 0, 0)));
    s.trigger("undoAction");
    QCOMPARE(s.treeShape(), initialShape);
    s.trigger("redoAction");
    QCOMPARE(s.treeShape(), expectedShape);
}

// A picture pasted with Ctrl+V, or a picture file dropped on the text, is stored beside the
// note and referenced where the cursor is, as the picture button does.
void TestTreeCommands::pictureIntoTheText()
{
    Session s;
    s.window->show();
    QVERIFY(QTest::qWaitForWindowActive(s.window));
    s.ws.select("Delta#0");
    QTextBrowser* edit = s.window->editor()->textEdit;
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    QTest::keySequence(edit, QKeySequence::Paste);
    QVERIFY2(edit->toPlainText().contains("![image](Delta/img0.png)"),
             qPrintable(edit->toPlainText()));
    QCOMPARE(QImage(s.ws.path("img/Delta/img0.png")).size(), QSize(4, 4));

    // A file dropped comes as the clipboard's data does.
    const QString file = s.ws.path("dropped.png");
    QVERIFY(picture.save(file));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keySequence(edit, QKeySequence::Paste);
    QVERIFY2(edit->toPlainText().contains("![image](Delta/img1.png)"),
             qPrintable(edit->toPlainText()));
    QVERIFY(QFileInfo::exists(s.ws.path("img/Delta/img1.png")));
}

void TestTreeCommands::plannedValueIsANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored"); // -1: refused, the value stays 2.5
    QTest::newRow("point") << "1.5" << 1.5;
    QTest::newRow("comma") << "1,5" << 1.5;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("word") << "soon" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("two commas") << "1,5,0" << -1.0;
    QTest::newRow("not a number") << "nan" << -1.0;
    QTest::newRow("infinite") << "inf" << -1.0;
    QTest::newRow("beyond a double") << "1e400" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("negative") << "-3" << -1.0;
}

// Typed into the planned cell's editor, which opens with the value: what is no number of zero
// or more is refused with a word, never stored as 0 or dropped in silence.
void TestTreeCommands::plannedValueIsANumber()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);

    Session s;
    s.trigger("showPlannedAction");
    TaskModel* model = s.window->taskModel();
    const QModelIndex cell = model->indexOfTask(s.item("Delta#0")).siblingAtColumn(1);
    QVERIFY(model->setData(cell, "2.5"));
    MyTreeView* tree = s.window->tree();
    s.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(s.window));

    tree->edit(s.window->proxy()->mapFromSource(cell));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("2.5"));
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);

    // The editor commits, and the model's refusal is told, each through the event loop.
    const QStringList told{"warning | Planned | \"" + typed +
                           "\" is not a number of zero or more. The planned value stays as it "
                           "was."};
    if (stored >= 0)
        QTRY_COMPARE(s.item("Delta#0")->data->time, stored);
    else
        QTRY_COMPARE(s.prompt.lines(), told);
    QCOMPARE(s.item("Delta#0")->data->time, stored >= 0 ? stored : 2.5);
    QCOMPARE(s.prompt.lines(), stored >= 0 ? QStringList() : told);
}

QTEST_MAIN(TestTreeCommands)
#include "tst_treecommands.moc"
