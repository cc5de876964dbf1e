#include "testsupport.h"

#include <QSet>

#include <memory>

namespace
{

// A tree built from a shape such as "A(B,C(D)),X(A)": a new name makes a new note (its id is
// the name) under every item of the parent's note, as the reader does; a name seen before
// links that note here, copying its subtree.
class Tree
{
public:
    explicit Tree(const QString& shape) : root(new Task("root", 0, 0))
    {
        int pos = 0;
        parseList(shape, pos, root.get());
    }

    // The item with the given item id, or null.
    Task* operator[](const QString& itemId) const { return find(root.get(), itemId); }
    TaskData* note(const QString& id) const { return id == "root" ? root->data : itemsById[id]; }

    std::unique_ptr<Task> root;

private:
    static Task* find(Task* item, const QString& itemId)
    {
        if (item->id == itemId)
            return item;
        for (Task* c : item->children)
            if (Task* found = find(c, itemId))
                return found;
        return nullptr;
    }

    void parseList(const QString& s, int& pos, Task* parent)
    {
        while (pos < s.size()) {
            const int start = pos;
            while (pos < s.size() && !QString("(),").contains(s.at(pos)))
                ++pos;
            Task* item = place(s.mid(start, pos - start), parent);
            if (pos < s.size() && s.at(pos) == '(')
                parseList(s, ++pos, item);
            if (pos < s.size() && s.at(pos) == ')') {
                ++pos;
                return;
            }
            if (pos < s.size() && s.at(pos) == ',')
                ++pos;
        }
    }

    static Task* place(const QString& name, Task* parent)
    {
        if (TaskData* known = itemsById.value(name)) {
            Task* clone = parent->addChild(known, -1);
            if (!clone)
                qFatal("shape links %s where it is refused", qPrintable(name));
            return clone;
        }
        TaskData prototype;
        prototype.name = name;
        prototype.id = name;
        TaskData* note = parent->addNoteUnderAllItems(prototype);
        itemsById.insert(name, note);
        for (Task* item : note->items)
            if (item->parent == parent)
                return item;
        qFatal("no item under the parent");
    }
};

// "A#0(B#0,C#0)": the item ids of the subtree below an item.
QString outline(const Task* item)
{
    QStringList parts;
    for (const Task* c : item->children)
        parts << (c->children.isEmpty() ? c->id : c->id + "(" + outline(c) + ")");
    return parts.join(',');
}

void collect(const Task* item, QHash<const TaskData*, QSet<const Task*>>& seen)
{
    for (const Task* c : item->children) {
        QCOMPARE(c->parent, item);
        seen[c->data].insert(c);
        collect(c, seen);
    }
}

// Every note's item list is exactly the set of its items in the tree, and the table holds
// exactly the notes of the tree under their ids.
void checkConsistent(const Task* root)
{
    QHash<const TaskData*, QSet<const Task*>> seen;
    collect(root, seen);
    QSet<QString> ids;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const QList<Task*>& items = it.key()->items;
        QCOMPARE(QSet<const Task*>(items.begin(), items.end()), it.value());
        QCOMPARE(items.size(), it.value().size());
        ids.insert(it.key()->id);
        QCOMPARE(itemsById.value(it.key()->id), it.key());
    }
    const QStringList keys = itemsById.keys();
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), ids);
}

} // namespace

class TestTask : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        workspace = std::make_unique<Workspace>();
        prompts = std::make_unique<ScriptedPrompt>();
    }
    void cleanup()
    {
        prompts.reset();
        workspace.reset();
    }

    void rootNote()
    {
        Task root("root", 0, 0);
        QCOMPARE(root.data->name, "root");
        QCOMPARE(root.data->id, "root");
        QCOMPARE(root.data->flags, 0x05);
        QVERIFY(root.id.isEmpty());
        QVERIFY(!root.parent);
        QVERIFY(itemsById.isEmpty());
        QCOMPARE(root.data->items, QList<Task*>{&root});
    }

    void itemIdsAreNotRenumbered()
    {
        Tree t("abc,A(abc),B");
        QVERIFY(t.root->removeChildAt(0)); // abc#0
        QCOMPARE(t.note("abc")->items.first(), t["abc#1"]);
        Task* again = t["B#0"]->addChild(t.note("abc"), -1);
        QVERIFY(again);
        QCOMPARE(again->id, "abc#1");
        QCOMPARE(outline(t.root.get()), "A#0(abc#1),B#0(abc#1)");
        checkConsistent(t.root.get());
    }

    void addChild_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected"); // empty: refused, tree unchanged

        QTest::newRow("copies the first item's subtree")
            << "A(B,C(D)),X" << "X#0" << "A" << -1 << "A#0(B#0,C#0(D#0)),X#0(A#1(B#1,C#1(D#1)))";
        QTest::newRow("copy of a clone holds clones")
            << "A(B),X(A),Y" << "Y#0" << "A" << -1 << "A#0(B#0),X#0(A#1(B#1)),Y#0(A#2(B#2))";
        QTest::newRow("row 0") << "A,X(Y,Z)" << "X#0" << "A" << 0 << "A#0,X#0(A#1,Y#0,Z#0)";
        QTest::newRow("row 1") << "A,X(Y,Z)" << "X#0" << "A" << 1 << "A#0,X#0(Y#0,A#1,Z#0)";
        QTest::newRow("row past the end") << "A,X(Y,Z)" << "X#0" << "A" << 9
                                          << "A#0,X#0(Y#0,Z#0,A#1)";
        QTest::newRow("under itself") << "A(B)" << "A#0" << "A" << -1 << "";
        QTest::newRow("under its child") << "A(B(C))" << "B#0" << "A" << -1 << "";
        QTest::newRow("under its grandchild") << "A(B(C))" << "C#0" << "A" << -1 << "";
        QTest::newRow("under a clone of its child") << "A(B),X(B)" << "B#1" << "A" << -1 << "";
        QTest::newRow("second child of one note") << "A(B)" << "A#0" << "B" << -1 << "";
        QTest::newRow("the root's note") << "A" << "A#0" << "root" << -1 << "";
    }
    void addChild()
    {
        QFETCH(QString, shape);
        QFETCH(QString, under);
        QFETCH(QString, note);
        QFETCH(int, row);
        QFETCH(QString, expected);

        Tree t(shape);
        const QString before = outline(t.root.get());
        Task* item = t[under]->addChild(t.note(note), row);
        if (expected.isEmpty()) {
            QVERIFY(!item);
            QCOMPARE(outline(t.root.get()), before);
        } else {
            QVERIFY(item);
            QCOMPARE(item->parent, t[under]);
            QCOMPARE(outline(t.root.get()), expected);
        }
        checkConsistent(t.root.get());
    }

    void addLinkUnderAllItems_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("dropFirst"); // an item destroyed beforehand, so clones differ
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("result"); // item id of the result; empty: null

        QTest::newRow("under every item of the note")
            << "P,Q(P),S" << "" << "P#1" << "S#0" << "P#0(S#1),Q#0(P#1(S#2)),S#0" << "S#2";
        QTest::newRow("passes over the item that holds the source")
            << "P(S),Q(P)" << "S#1" << "P#0" << "S#0" << "P#0(S#0),Q#0(P#1(S#1))" << "S#1";
        QTest::newRow("refused everywhere") << "P(Q)" << "" << "Q#0" << "P#0" << "P#0(Q#0)" << "";
        QTest::newRow("last place refused")
            << "P,X(P),S(X)" << "" << "P#0" << "S#0" << "P#0(S#1(X#1(P#2))),X#0(P#1),S#0(X#2(P#3))"
            << "";
    }
    void addLinkUnderAllItems()
    {
        QFETCH(QString, shape);
        QFETCH(QString, dropFirst);
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QFETCH(QString, result);

        Tree t(shape);
        if (!dropFirst.isEmpty())
            delete t[dropFirst];
        Task* item = t[target]->addLinkUnderAllItems(t[source]);
        QCOMPARE(outline(t.root.get()), expected);
        QCOMPARE(item ? item->id : QString(), result);
        checkConsistent(t.root.get());
    }

    void removeChildAt_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("info");

        QTest::newRow("row -1") << "A(B)" << "A#0" << -1 << false << "A#0(B#0)" << false;
        QTest::newRow("row past the end") << "A(B)" << "A#0" << 1 << false << "A#0(B#0)" << false;
        QTest::newRow("parent in one place: only the child")
            << "A(B(C)),X(B)" << "A#0" << 0 << true << "A#0,X#0(B#1(C#1))" << false;
        QTest::newRow("parent in two places: every item of the note")
            << "P(C(D)),Q(P),R(C)" << "P#1" << 0 << true << "P#0,Q#0(P#1),R#0" << true;
    }
    void removeChildAt()
    {
        QFETCH(QString, shape);
        QFETCH(QString, parent);
        QFETCH(int, row);
        QFETCH(bool, removed);
        QFETCH(QString, expected);
        QFETCH(bool, info);

        Tree t(shape);
        QCOMPARE(t[parent]->removeChildAt(row), removed);
        QCOMPARE(outline(t.root.get()), expected);
        checkConsistent(t.root.get());
        QCOMPARE(prompts->shown.size(), info ? 1 : 0);
        if (info) {
            QCOMPARE(prompts->shown.first().icon, prompt::Icon::Information);
            QCOMPARE(prompts->shown.first().title, "Info1");
        }
    }

    // A move can put an item of a note inside another item of the same note; removing all
    // items of that note must destroy each only once.
    void removeItemsNestedInEachOther()
    {
        Tree t("P(X(Y)),Q(P)");
        Task* x0 = t["X#0"];
        Task* y1 = t["Y#1"];
        t["P#0"]->children.removeOne(x0);
        x0->parent = y1;
        y1->children.append(x0);
        QCOMPARE(outline(t.root.get()), "P#0,Q#0(P#1(X#1(Y#1(X#0(Y#0)))))");

        QVERIFY(t["P#1"]->removeChildAt(0));
        QCOMPARE(outline(t.root.get()), "P#0,Q#0(P#1)");
        checkConsistent(t.root.get());
    }

    void tableEntryGoesWithLastItem()
    {
        Tree t("A,X(A)");
        delete t["A#0"];
        QVERIFY(itemsById.contains("A"));
        delete t["A#1"];
        QVERIFY(!itemsById.contains("A"));

        // Duplicate ids in a file: the table keeps the later note, which must survive the
        // death of the earlier one.
        TaskData prototype;
        prototype.id = "d";
        TaskData* first = t.root->addNoteUnderAllItems(prototype);
        TaskData* second = t.root->addNoteUnderAllItems(prototype);
        itemsById.insert("d", second);
        delete first->items.first();
        QCOMPARE(itemsById.value("d"), second);
        delete second->items.first();
        QVERIFY(!itemsById.contains("d"));
    }

    void imageFolder_data()
    {
        QTest::addColumn<QString>("noteId");
        QTest::addColumn<QString>("imgDir"); // below the workspace; empty: img_dir left empty
        QTest::addColumn<bool>("removing");
        QTest::addColumn<bool>("cloned"); // another item of the note survives
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("gone"); // the one fixture path expected to disappear
        QTest::addColumn<bool>("asked");

        QTest::newRow("empty folder") << "empty" << "img" << true << false << true << "img/empty"
                                      << false;
        QTest::newRow("blanks, stars and hashes")
            << "my *note#" << "img" << true << false << true << "img/my_note" << false;
        QTest::newRow("non-empty, Yes") << "full" << "img" << true << false << true << "img/full"
                                        << true;
        QTest::newRow("non-empty, No") << "full" << "img" << true << false << false << "" << true;
        QTest::newRow("not removing") << "full" << "img" << false << false << true << "" << false;
        QTest::newRow("not removing, empty")
            << "empty" << "img" << false << false << true << "" << false;
        QTest::newRow("note lives on") << "empty" << "img" << true << true << true << "" << false;
        QTest::newRow("no folder") << "none" << "img" << true << false << true << "" << false;

        // Ids from the file must not reach outside img_dir or below its direct sub-folders.
        for (const char* id : {"", ".", "..", "*", "#", ".*.", ". #.", "../outside", "a/b",
                               "a\\b", "link", "/outside", "img"})
            QTest::addRow("hostile id \"%s\"", id)
                << id << "img" << true << false << true << "" << false;
        QTest::newRow("absolute id") << "@/outside" << "img" << true << false << true << ""
                                     << false;
        QTest::newRow("empty img_dir") << "outside" << "" << true << false << true << ""
                                       << false;
        QTest::newRow("empty img_dir, empty folder")
            << "spare" << "" << true << false << true << "" << false;
    }
    void imageFolder()
    {
        QFETCH(QString, noteId);
        QFETCH(QString, imgDir);
        QFETCH(bool, removing);
        QFETCH(bool, cloned);
        QFETCH(bool, answer);
        QFETCH(QString, gone);
        QFETCH(bool, asked);

        const QStringList fixture = {"img/empty/",  "img/my_note/", "img/full/1.png",
                                     "img/full/2.png", "img/a/b/",  "img/a\\b/",
                                     "img/img/",   "outside/x.png", "spare/"};
        for (const QString& path : fixture) {
            if (path.endsWith('/'))
                QVERIFY(QDir(workspace->path(".")).mkpath(path));
            else
                workspace->write(path, "png");
        }
        QVERIFY(QFile::link(workspace->path("outside"), workspace->path("img/link")));
        settings.img_dir = imgDir.isEmpty() ? QString() : workspace->path(imgDir);
        prompts->answers = {answer};

        Tree t(cloned ? "X,Y(X)" : "X");
        changeNoteId("X", QString(noteId).replace("@", workspace->path(".")));
        removingFlag = removing;
        QVERIFY(t.root->removeChildAt(0));
        removingFlag = false;

        QCOMPARE(prompts->shown.size(), asked ? 1 : 0);
        if (asked) {
            const auto& box = prompts->shown.first();
            QCOMPARE(box.icon, prompt::Icon::Warning);
            QCOMPARE(box.title, QString());
            QCOMPARE(box.text, "Folder " + settings.img_dir + "/" + noteId +
                                   " is not empty and contains 2 files! .Delete folder ? ");
        }
        for (const QString& path : fixture + QStringList{"img/link", "img/link/x.png"}) {
            const bool expectGone = !gone.isEmpty() && path.startsWith(gone);
            QVERIFY2(QFileInfo::exists(workspace->path(path)) != expectGone, qPrintable(path));
        }
        QCOMPARE(itemsById.contains(t.note("X") ? "X" : noteId), cloned);
    }

    void uniqueId_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free") << QStringList{} << "a b!c" << "a_bc";
        QTest::newRow("taken") << QStringList{"a_bc"} << "a b!c" << "a_bc!";
        QTest::newRow("twice taken") << QStringList{"temp_task", "temp_task!"} << "temp task"
                                     << "temp_task!!";
        QTest::newRow("marks come back") << QStringList{"x"} << "x!" << "x!";
        QTest::newRow("case counts") << QStringList{"abc"} << "Abc" << "Abc";
    }
    void uniqueId()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, text);
        QFETCH(QString, expected);

        for (const QString& id : taken)
            itemsById.insert(id, nullptr);
        QCOMPARE(::uniqueId(text), expected);
    }

    void changeNoteId_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("newId");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free title keeps its blank") << QStringList{} << "my title" << "my title";
        QTest::newRow("taken title") << QStringList{"my title"} << "my title" << "my_title";
        QTest::newRow("taken both ways")
            << QStringList{"my title", "my_title"} << "my title" << "my_title!";
        QTest::newRow("unchanged") << QStringList{} << "x" << "x";
    }
    void changeNoteId()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, newId);
        QFETCH(QString, expected);

        Tree t("x,A(x),B(x)" + (taken.isEmpty() ? "" : "," + taken.join(',')));
        TaskData* note = t.note("x");
        delete t["x#1"];
        ::changeNoteId("x", newId);

        QCOMPARE(note->id, expected);
        QCOMPARE(itemsById.value(expected), note);
        QCOMPARE(note->items.first()->id, expected + "#0");
        QCOMPARE(note->items.last()->id, expected + "#2");
        checkConsistent(t.root.get());
    }

    void changedFlags()
    {
        Tree t("A(B(C)),D,X(B)");
        t.note("C")->changed = true;
        t.note("D")->changed = true;
        QVERIFY(t.root->anyChanged());
        QVERIFY(t["X#0"]->anyChanged()); // through the clone of B
        QVERIFY(!t["D#0"]->children.isEmpty() || t["D#0"]->anyChanged());
        t.note("D")->changed = false;
        QVERIFY(!t["D#0"]->anyChanged());

        t["A#0"]->clearChanged();
        QVERIFY(!t.root->anyChanged());
        t.note("D")->changed = true;
        t.note("A")->changed = true;
        t["X#0"]->clearChanged();
        QVERIFY(t.note("D")->changed);
        QVERIFY(t.note("A")->changed);
    }

private:
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ScriptedPrompt> prompts;
};

QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
