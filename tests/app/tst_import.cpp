/*
 * Drives the import command through the real window: the file to import is answered by a scripted
 * prompt, and the result is read back as an indented outline of the tree. The cases cover a good
 * document with undo and redo, a folder chosen by one of its files, and a file that cannot be
 * read. Each case has its own Session, whose model is watched by Qt's model tester throughout.
 */
#include "taskmodel.h"
#include "windowfixture.h"

#include <QAbstractItemModelTester>
#include <QUndoStack>

namespace
{

const QString data = QStringLiteral(KBK_TEST_DATA "/convert/");

// "Child" is here because the imported document has notes of that name too, which forces new ids.
const QByteArray database = R"(<task name="root">
    <task name="Child" id="Child"/>
    <task name="Here" id="Here"/>
</task>
)";

// The subtree as lines: a note's name and id indented by its level, a clone marked "=".
QStringList outline(const Task* item, int level = 0)
{
    QStringList lines;
    for (const Task* child : item->children) {
        // All items of one note share its data; the first in the list counts as the original.
        const bool clone = child->data->items.first() != child;
        lines << QString(level * 2, ' ') + (clone ? "=" : "") + child->data->name + " [" +
                     child->data->id + "]";
        // A clone's children would only repeat those printed under the original.
        if (!clone)
            lines << outline(child, level + 1);
    }
    return lines;
}

// The prompt is declared before the workspace, so it is destroyed after it and can still take a
// box while the window closes.
struct Session {
    ScriptedPrompt prompt;
    WindowWorkspace ws;
    MainWindow* window = nullptr;

    Session()
    {
        window = &ws.start(database);
        // The model is also the parent, so the tester goes when the model does.
        new QAbstractItemModelTester(window->taskModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     window->taskModel());
    }
    void import(const QString& answer)
    {
        // Queued before the trigger, because the command asks for the file while it runs.
        prompt.fileAnswers << answer;
        ws.action("importAction")->trigger();
    }
    QStringList tree() const { return outline(window->rootTask()); }
};

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void importAndUndo();
    void folderFromOneOfItsFiles();
    void unreadableFile();
};

// The imported tree is one branch below the current item, its ids unique in the whole tree;
// undo takes it away with its pictures, redo brings both back.
void TestImport::importAndUndo()
{
    Session s;
    s.ws.select("Here#0");
    const QStringList before = s.tree();
    s.import(data + "sample.ctd");
    // "Child" is taken, so the two imported ones become "Child!" and "Child!!"; the clone under
    // Code keeps its note's id.
    QCOMPARE(
        s.tree(),
        QStringList({"Child [Child]", "Here [Here]",
                     "  Imported from sample.ctd [Imported_from_sample.ctd]", "    Стили [Стили]",
                     "      Child [Child!!]", "      Empty [Empty]", "    Code [Code]",
                     "      =Child [Child!!]", "    Plan A! 1 [Plan_A_1]", "    Child [Child!]"}));
    QCOMPARE(s.ws.currentId(), "Imported_from_sample.ctd#0");
    QVERIFY(s.ws.action("saveAction")->isEnabled());
    const QString picture = s.ws.path("img/Стили/img0.png");
    QCOMPARE(Workspace::read(picture), Workspace::read(data + "pixel.png"));
    QVERIFY(noteWithId("Стили")->text.contains("![image](Стили/img0.png)"));

    QUndoStack* history = s.window->document()->history();
    // One step for the whole import, so a single undo removes it.
    QCOMPARE(history->count(), 1);
    history->undo();
    QCOMPARE(s.tree(), before);
    QVERIFY(!QFileInfo::exists(s.ws.path("img/Стили")));
    history->redo();
    QCOMPARE(s.tree().size(), 10);
    QCOMPARE(Workspace::read(picture), Workspace::read(data + "pixel.png"));
    QVERIFY(s.prompt.shown.isEmpty());
}

// A Markdown file chosen stands for its folder.
void TestImport::folderFromOneOfItsFiles()
{
    Session s;
    s.ws.select("Here#0");
    s.import(data + "folder/2 second.md");
    const QStringList tree = s.tree();
    QCOMPARE(tree.mid(1, 3),
             QStringList({"Here [Here]", "  Imported from folder [Imported_from_folder]",
                          "     Введение [_Введение]"}));
    // The two notes of the database, the branch made by the import and six notes below it.
    QCOMPARE(tree.size(), 2 + 1 + 6);
    QVERIFY(QFileInfo(s.ws.path("img/_Введение/img0.png")).isFile());
}

// A file that does not read is told, and nothing changes.
void TestImport::unreadableFile()
{
    Session s;
    // Both elements are left open, so the parser fails at the end of the only line.
    s.ws.write("broken.ctd", "<cherrytree><node name=\"a\">");
    const QStringList before = s.tree();
    s.import(s.ws.path("broken.ctd"));
    QCOMPARE(s.tree(), before);
    QCOMPARE(s.window->document()->history()->count(), 0);
    QCOMPARE(s.prompt.shown.size(), 1);
    QVERIFY2(s.prompt.shown[0].text.startsWith("broken.ctd could not be imported:\n"),
             qPrintable(s.prompt.shown[0].text));
    QVERIFY(s.prompt.shown[0].text.contains("line 1"));
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
