#include "proxymodel.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "treebuilder.h"

#include <QAbstractItemModelTester>
#include <QSet>

#include <memory>

namespace
{

QStringList shownTitles(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        titles << index.data().toString();
        titles += shownTitles(model, index);
    }
    return titles;
}

// Whether the note holds the search text: in the title, or, without "#", in the text.
bool holdsSearch(const TaskData* note, const QString& search)
{
    const QString needle = QString(search).remove('#');
    return note->name.contains(needle, Qt::CaseInsensitive) ||
           (!search.contains('#') && note->text.contains(needle, Qt::CaseInsensitive));
}

// What a search shows, worked out afresh for every item: its note matches, or an item below
// it does.
QString wronglyShown(const Task* item, const QString& search, bool& shown)
{
    QString wrong;
    bool below = false;
    for (const Task* child : item->children) {
        bool childShown = false;
        wrong += wronglyShown(child, search, childShown);
        below |= childShown;
    }
    shown = search.isEmpty() || below || holdsSearch(item->data, search);
    if (item->visible != shown)
        wrong += item->id() + " ";
    return wrong;
}

// The notes below the item that hold the search text, each once however many places it has.
void collectMatches(const Task* item, const QString& search, QSet<const TaskData*>& notes)
{
    for (const Task* child : item->children) {
        if (holdsSearch(child->data, search))
            notes.insert(child->data);
        collectMatches(child, search, notes);
    }
}

} // namespace

class TestProxyModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Workspace> workspace;
    Task* root = nullptr;
    std::unique_ptr<TaskModel> model;
    std::unique_ptr<ProxyModel> proxy;

    // Work (Report (Child, Shared AbC), Other [text ABC]), Home (Shared AbC, Secret); returns
    // the note Secret, which holds the given text.
    TaskData* addSearchTree(const QString& secretText)
    {
        addNote(root, "Work");
        addNote(firstItem("Work"), "Report");
        addNote(firstItem("Report"), "Child");
        TaskData* shared = addNote(firstItem("Report"), "Shared AbC");
        addNote(firstItem("Work"), "Other", "holds ABC in its text");
        addNote(root, "Home");
        if (!firstItem("Home")->addChild(shared, -1, unheard()))
            qFatal("could not link Shared AbC below Home");
        return addNote(firstItem("Home"), "Secret", secretText);
    }

private slots:
    void init()
    {
        workspace = std::make_unique<Workspace>();
        root = new Task("root", 0, 0);
        model = std::make_unique<TaskModel>(root);
        proxy = std::make_unique<ProxyModel>();
        proxy->taskModel = model.get();
        proxy->setSourceModel(model.get());
    }

    void cleanup()
    {
        proxy.reset();
        model.reset();
        delete root;
        workspace.reset();
    }

    void searchMarksMatchesAndTheirPaths_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        // The notes that match, as the engine counts them: Shared AbC, in two places, once.
        QTest::addColumn<int>("matches");
        // The model's engine, as typing searches, and the tree's own search must agree.
        for (const bool engine : {true, false}) {
            const char* by = engine ? "engine" : "tree";
            QTest::addRow("%s: title or text, any case", by)
                << engine << "abc"
                << QStringList{"Work", "Report", "Shared AbC", "Other", "Home", "Shared AbC"} << 2;
            QTest::addRow("%s: titles only with #", by)
                << engine << "#abc"
                << QStringList{"Work", "Report", "Shared AbC", "Home", "Shared AbC"} << 1;
            QTest::addRow("%s: # alone matches every title", by)
                << engine << "#" << QStringList{"Work",  "Report", "Child",      "Shared AbC",
                                                "Other", "Home",   "Shared AbC", "Secret"}
                << 7;
            QTest::addRow("%s: children stay only when they match", by)
                << engine << "child" << QStringList{"Work", "Report", "Child"} << 1;
            QTest::addRow("%s: sealed text is not searched", by)
                << engine << "plain words" << QStringList{} << 0;
            QTest::addRow("%s: sealed note by title", by)
                << engine << "SECRET" << QStringList{"Home", "Secret"} << 1;
        }
    }

    // The search tree with Secret sealed.
    void searchMarksMatchesAndTheirPaths()
    {
        QFETCH(bool, engine);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        QFETCH(int, matches);
        TaskData* secret = addSearchTree("U2VhbGVkIHRleHQ=");
        secret->setFlag(TaskData::PassFlag, true);

        QAbstractItemModelTester tester(proxy.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (engine)
            model->searchEngine().search(root, search);
        else
            root->search(search);
        proxy->invalidate();
        QCOMPARE(shownTitles(*proxy), shown);
        if (engine)
            QCOMPARE(model->searchEngine().matchCount(), matches);

        // Items made while a search is active show once the search is cleared.
        model->insertNewSubTask(QModelIndex(), true);
        QVERIFY(engine ? model->searchEngine().clearSearch(root) : root->clearSearch());
        proxy->invalidate();
        QCOMPARE(shownTitles(*proxy).size(), 9);
    }

    void typingKeepsMarksAsAFreshSearch_data()
    {
        // Each step types a text (empty: clears the field) or changes the tree in between:
        // "title:ID=TEXT", "text:ID=TEXT", "link:ID>PARENT" (a second place of a note). Between
        // keystrokes, "tree:TEXT" searches with the tree's own search and "other:TEXT" with a
        // second engine over the same tree; both leave marks that the model's engine did not.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("narrowing to nothing and back")
            << QStringList{"r", "re", "rep", "repx", "rep", "r", ""};
        QTest::newRow("narrowing after clearing")
            << QStringList{"zz", "", "z", "zz", "", "a", "ab", "abc"};
        QTest::newRow("titles only, then titles and texts")
            << QStringList{"#", "#a", "#abc", "abc", "abcd", "#ab"};
        QTest::newRow("a title changes while narrowing")
            << QStringList{"ch", "chi", "title:Child=Rich", "chip", "ric", "rich"};
        QTest::newRow("a hidden note's text changes")
            << QStringList{"zq", "text:Secret=zqx plain", "zqx", "", "zqx"};
        QTest::newRow("a link below a hidden item")
            << QStringList{"chi", "link:Child>Home", "chil", "child", "", "chil"};
        QTest::newRow("a link below a shown item")
            << QStringList{"sh", "link:Other>Home", "sha", "", "other"};
        QTest::newRow("the tree's own search between keystrokes")
            << QStringList{"chi", "tree:other", "chil", "tree:", "child"};
        QTest::newRow("a second engine between keystrokes")
            << QStringList{"chi", "other:sh", "chil", "", "other:shared"};
    }

    // The search tree with Secret in plain text.
    void typingKeepsMarksAsAFreshSearch()
    {
        QFETCH(QStringList, steps);
        addSearchTree("plain");
        SearchEngine& typing = model->searchEngine();
        SearchEngine other;

        QString search;
        for (const QString& step : steps) {
            const qsizetype colon = step.indexOf(':');
            const QString change = colon < 0 ? QString() : step.left(colon);
            const QString argument = step.mid(colon + 1);
            if (change == "title") {
                itemsById.value(argument.section('=', 0, 0))->setName(argument.section('=', 1));
            } else if (change == "text") {
                itemsById.value(argument.section('=', 0, 0))->setText(argument.section('=', 1));
            } else if (change == "link") {
                QVERIFY(
                    firstItem(argument.section('>', 1))
                        ->addChild(itemsById.value(argument.section('>', 0, 0)), -1, unheard()));
            } else if (change == "tree") {
                search = argument;
                if (search.isEmpty())
                    QVERIFY(root->clearSearch());
                else
                    root->search(search);
            } else if (change == "other") {
                search = argument;
                if (search.isEmpty())
                    QVERIFY(other.clearSearch(root));
                else
                    other.search(root, search);
            } else {
                search = step;
                if (search.isEmpty())
                    QVERIFY(typing.clearSearch(root));
                else
                    typing.search(root, search);
            }
            // A change shows in the marks at the next keystroke.
            if (change == "title" || change == "text" || change == "link")
                continue;
            bool shown = false;
            const QString wrong = wronglyShown(root, search, shown);
            QVERIFY2(wrong.isEmpty(), qPrintable("after " + step + ": " + wrong));
            // The count follows the narrowed searches as well.
            if (change.isEmpty()) {
                QSet<const TaskData*> notes;
                if (!search.isEmpty())
                    collectMatches(root, search, notes);
                QCOMPARE(typing.matchCount(), int(notes.size()));
            }
        }
    }

    void sortOrdersOneLevelByCodeUnits()
    {
        for (const char* title : {"b", "B", "a", "A", "a"})
            addNote(root, title);
        addNote(firstItem("b"), "z");
        addNote(firstItem("b"), "y");
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        const Task* firstA = root->child(2);

        sortByTitle(model.get(), QModelIndex());

        QCOMPARE(outline(root), QString("A\nB\na\na\nb\n  z\n  y\n"));
        QCOMPARE(root->child(2), firstA); // equal titles keep their order
    }

    // Only the rows under the one item move; the other place of its note keeps its order.
    void sortBelowOneCloneOnly()
    {
        addNote(root, "P");
        addNote(firstItem("P"), "b");
        addNote(firstItem("P"), "a");
        addNote(root, "Q");
        QVERIFY(firstItem("Q")->addChild(itemsById.value("P"), -1, unheard()));
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

        sortByTitle(model.get(), model->index(0, 0));

        QCOMPARE(outline(root), QString("P\n  a\n  b\nQ\n  P\n    b\n    a\n"));
    }
};

QTEST_MAIN(TestProxyModel)
#include "tst_proxymodel.moc"
