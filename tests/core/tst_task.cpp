/*
 * Tests the tree of notes, in which one note (TaskData) can stand in several places, each an item
 * (Task), and in which itemsById finds a note by its id. Tree builds a tree from a short text, a
 * test changes it through the methods of Task or by destroying items, and outline and
 * checkConsistent then compare the shape, the parent pointers, the item lists and the table. The
 * table, the settings and the prompt are shared state, and init puts a new workspace and prompt in
 * place before every row. Other tests cover the image folders of removed notes, the choice of ids
 * and the search's case-insensitive matcher.
 */
#include "imagefolders.h"
#include "testsupport.h"
#include "textmatch.h"
#include "treelistener.h"

#include <QRandomGenerator>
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
    // The root's note is not in the table, so it has to be taken from the root item. An unknown id
    // gives null.
    TaskData* note(const QString& id) const
    {
        return id == "root" ? root->data : itemsById.value(id);
    }

    std::unique_ptr<Task> root;

private:
    // Looks at the item itself first, then depth first through its children, so where two items
    // have the same id the first in outline order is returned. An empty id finds the root.
    static Task* find(Task* item, const QString& itemId)
    {
        if (item->id() == itemId)
            return item;
        for (Task* c : item->children)
            if (Task* found = find(c, itemId))
                return found;
        return nullptr;
    }

    // Reads one comma-separated list up to its closing parenthesis or the end of the text; pos is
    // one cursor shared by all levels. In "A(B,C(D)),X(A)" the list holding D takes the first ')'
    // and returns, the list of B and C takes the second, and the outermost one goes on at the
    // comma before X.
    void parseList(const QString& s, int& pos, Task* parent)
    {
        while (pos < s.size()) {
            const int start = pos;
            // Whatever is not one of these three marks belongs to the name, blanks included, so
            // "my title" is one name.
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

    // Returns the item that stands under this very parent, as the nested list is then built below
    // it. In "A,X(A(B))" the new note B gets an item under both items of A, and the one below X is
    // returned.
    static Task* place(const QString& name, Task* parent)
    {
        if (TaskData* known = itemsById.value(name)) {
            // Row -1 appends. A refusal means that the shape written in the test cannot exist, so
            // the run ends instead of testing some other tree.
            Task* clone = parent->addChild(known, -1, unheard());
            if (!clone)
                qFatal("shape links %s where it is refused", qPrintable(name));
            return clone;
        }
        TaskData prototype;
        prototype.name = name;
        prototype.id = name;
        TaskData* note = parent->addNoteUnderAllItems(prototype, unheard());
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
        parts << (c->children.isEmpty() ? c->id() : c->id() + "(" + outline(c) + ")");
    return parts.join(',');
}

// Groups the items below this one by their note and checks that each child points back to the item
// that lists it. The starting item is not recorded, so the root stays out of the comparison, just
// as its note stays out of the table.
void collect(const Task* item, QHash<const TaskData*, QSet<const Task*>>& seen)
{
    for (const Task* c : item->children) {
        QVERIFY(c->parent == item);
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
        // The set hides an item listed twice; the count shows it.
        QCOMPARE(items.size(), it.value().size());
        ids.insert(it.key()->id);
        QCOMPARE(itemsById.value(it.key()->id), it.key());
    }
    // The loop above only proves that each note in the tree is in the table. Comparing all the
    // keys also finds entries left behind by notes that are gone.
    const QStringList keys = itemsById.keys();
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()), ids);
}

// The root is included, since addLinkUnderAllItems looks up the parents of new items in this set
// and the root can be such a parent.
QSet<const Task*> items(const Task* root)
{
    QSet<const Task*> result;
    QList<const Task*> pending{root};
    while (!pending.isEmpty()) {
        const Task* t = pending.takeLast();
        result.insert(t);
        pending.append(QList<const Task*>(t->children.begin(), t->children.end()));
    }
    return result;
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

    // The root differs from other items: its item id is empty though its note's id is "root", and
    // its note is not in the table. Tree and checkConsistent count on both.
    void rootNote()
    {
        Task root("root", 0, 0);
        QCOMPARE(root.data->name, "root");
        QCOMPARE(root.data->id, "root");
        QCOMPARE(int(root.data->flags), 0x05);
        QVERIFY(root.id().isEmpty());
        QVERIFY(!root.parent);
        QVERIFY(itemsById.isEmpty());
        QCOMPARE(root.data->items, QList<Task*>{&root});
    }

    void itemIdsAreNotRenumbered()
    {
        Tree t("abc,A(abc),B");
        // Removes only this item: the root is in one place, so the other item of abc stays and
        // keeps the 1 in its id.
        QVERIFY(t.root->removeChildAt(0, unheard())); // abc#0
        QCOMPARE(t.note("abc")->items.first(), t["abc#1"]);
        Task* again = t["B#0"]->addChild(t.note("abc"), -1, unheard());
        QVERIFY(again);
        // A new item's number is the count of items that its note has at that moment. One is left,
        // so the new one is abc#1 too: item ids need not be unique after a removal.
        QCOMPARE(again->id(), "abc#1");
        QCOMPARE(outline(t.root.get()), "A#0(abc#1),B#0(abc#1)");
        checkConsistent(t.root.get());

        // The view finds an item by its id without making the id of every item it passes.
        const Task* item = t["A#0"]->children.first();
        // Near misses for abc#1: another number, a leading zero, no number, a shorter name and
        // text after the number. hasId must match the whole text, not just a number read out of
        // it.
        for (const char* other :
             {"abc#0", "abc#01", "abc#", "abc", "ab#1", "abc#1x", "abc#1#1", ""})
            QVERIFY2(!item->hasId(QString(other)), other);
        QVERIFY(item->hasId(QString("abc#1")));
        QVERIFY(t.root->hasId(QString()));
        ::changeNoteId("abc", "xyz");
        QVERIFY(item->hasId(QString("xyz#1")));
        QCOMPARE(item->id(), "xyz#1");
    }

    void addChild_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected"); // empty: refused, tree unchanged
        const auto row = [](const char* name, const char* shape, const char* under,
                            const char* note, int row, const char* expected) {
            QTest::newRow(name) << QString(shape) << QString(under) << QString(note) << row
                                << QString(expected);
        };

        // A link brings the whole subtree along, and each item in it is a new one: A#1 holds B#1
        // and C#1, not the items of A#0.
        row("copies the first item's subtree", "A(B,C(D)),X", "X#0", "A", -1,
            "A#0(B#0,C#0(D#0)),X#0(A#1(B#1,C#1(D#1)))");
        row("copy of a clone holds clones", "A(B),X(A),Y", "Y#0", "A", -1,
            "A#0(B#0),X#0(A#1(B#1)),Y#0(A#2(B#2))");
        row("row 0", "A,X(Y,Z)", "X#0", "A", 0, "A#0,X#0(A#1,Y#0,Z#0)");
        row("row 1", "A,X(Y,Z)", "X#0", "A", 1, "A#0,X#0(Y#0,A#1,Z#0)");
        row("row past the end", "A,X(Y,Z)", "X#0", "A", 9, "A#0,X#0(Y#0,Z#0,A#1)");
        // Refused, as the note would then contain itself. What counts is the note, not the item:
        // B#1 in the row further down stands outside A#0, but its note B is also a child of A, so
        // A under it would close a ring.
        row("under itself", "A(B)", "A#0", "A", -1, "");
        row("under its child", "A(B(C))", "B#0", "A", -1, "");
        row("under its grandchild", "A(B(C))", "C#0", "A", -1, "");
        row("under a clone of its child", "A(B),X(B)", "B#1", "A", -1, "");
        row("second child of one note", "A(B)", "A#0", "B", -1, "");
        row("the root's note", "A", "A#0", "root", -1, "");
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
        Task* item = t[under]->addChild(t.note(note), row, unheard());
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
        const auto row = [](const char* name, const char* shape, const char* dropFirst,
                            const char* target, const char* source, const char* expected,
                            const char* result) {
            QTest::newRow(name) << QString(shape) << QString(dropFirst) << QString(target)
                                << QString(source) << QString(expected) << QString(result);
        };

        row("under every item of the note", "P,Q(P),S", "", "P#1", "S#0",
            "P#0(S#1),Q#0(P#1(S#2)),S#0", "S#2");
        // Without S#0, P#0 lacks S while P#1 still holds the source S#1. Only P#0 gets a link; P#1
        // is passed over and does not turn the result into null.
        row("passes over the item that holds the source", "P(S),Q(P)", "S#0", "P#0", "S#1",
            "P#0(S#1),Q#0(P#1(S#1))", "S#1");
        row("refused everywhere", "P(Q)", "", "Q#0", "P#0", "P#0(Q#0)", "");
        // Here S#1 is gone from P#0, and P#1 holds S#2, which is not the source. P#0 gets a new
        // S#2, two items being left; P#1 refuses a second S, and as the last place tried it makes
        // the result null although a link was made.
        row("last place refused", "S,P(S),Q(P)", "S#1", "P#0", "S#0", "S#0,P#0(S#2),Q#0(P#1(S#2))",
            "");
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
        const QSet<const Task*> before = items(t.root.get());
        ListenerLog log;
        Task* item = t[target]->addLinkUnderAllItems(t[source], log);
        QCOMPARE(outline(t.root.get()), expected);
        QCOMPARE(item ? item->id() : QString(), result);
        checkConsistent(t.root.get());

        // A model announces exactly the rows that appear, each once.
        QStringList made;
        // A new item whose parent is old is the top of a new row. One whose parent is new as well
        // came with its parent's subtree and gets no announcement of its own.
        for (const Task* c : items(t.root.get()))
            if (!before.contains(c) && before.contains(c->parent))
                made << "+" + ListenerLog::place(c->parent, c->row(), c->row());
        made.sort();
        log.events.sort();
        QCOMPARE(log.events, made);
        QCOMPARE(log.open, 0);
    }

    void removeChildAt_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("expected"); // empty: nothing removed
        QTest::addColumn<QStringList>("announced");
        const auto row = [](const char* name, const char* shape, const char* parent, int row,
                            const char* expected, const QStringList& announced) {
            QTest::newRow(name) << QString(shape) << QString(parent) << row << QString(expected)
                                << announced;
        };

        row("row -1", "A(B)", "A#0", -1, "", {});
        row("row past the end", "A(B)", "A#0", 1, "", {});
        row("parent in one place: only the child", "A(B(C)),X(B)", "A#0", 0, "A#0,X#0(B#1(C#1))",
            {"-A#0:0-0"});
        // P is in two places, so removing C from one of them takes away every item of C, even the
        // one under R, which is not below P at all. Each place is announced with its parent and
        // the first and last row.
        row("parent in two places: every item of the note", "P(C(D)),Q(P),R(C)", "P#1", 0,
            "P#0,Q#0(P#1),R#0", {"-P#0:0-0", "-P#1:0-0", "-R#0:0-0"});
    }
    void removeChildAt()
    {
        QFETCH(QString, shape);
        QFETCH(QString, parent);
        QFETCH(int, row);
        QFETCH(QString, expected);
        QFETCH(QStringList, announced);

        Tree t(shape);
        const QString before = outline(t.root.get());
        ListenerLog log;
        QCOMPARE(t[parent]->removeChildAt(row, log), !expected.isEmpty());
        QCOMPARE(outline(t.root.get()), expected.isEmpty() ? before : expected);
        checkConsistent(t.root.get());
        log.events.sort();
        QCOMPARE(log.events, announced);
        QCOMPARE(log.open, 0);

        // The tree asks nothing; the remove command tells of the other places.
        QVERIFY(prompts->shown.isEmpty());
    }

    // A move can put an item of a note inside another item of the same note; removing all
    // items of that note must destroy each only once.
    void removeItemsNestedInEachOther()
    {
        Tree t("P(X(Y)),Q(P)");
        Task* x0 = t["X#0"];
        Task* y1 = t["Y#1"];
        // Done by hand on both the list and the parent pointer, because addChild refuses to put X
        // below its own child Y.
        t["P#0"]->children.removeOne(x0);
        x0->parent = y1;
        y1->children.append(x0);
        QCOMPARE(outline(t.root.get()), "P#0,Q#0(P#1(X#1(Y#1(X#0(Y#0)))))");

        // P has two items, so all items of X must go. Destroying X#1 destroys X#0 inside it, after
        // which a pointer to X#0 kept from X's item list would dangle.
        QVERIFY(t["P#1"]->removeChildAt(0, unheard()));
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
        TaskData* first = t.root->addNoteUnderAllItems(prototype, unheard());
        TaskData* second = t.root->addNoteUnderAllItems(prototype, unheard());
        // This ends the first note. Its id is also the key of the second, so the entry may go only
        // if it points to the dying note.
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
        QTest::addColumn<QString>("gone"); // the one folder below img expected to disappear
        QTest::addColumn<bool>("asked");
        const auto row = [](const QByteArray& name, const char* noteId, const char* imgDir,
                            bool removing, bool cloned, bool answer, const char* gone, bool asked) {
            QTest::newRow(name.constData()) << QString(noteId) << QString(imgDir) << removing
                                            << cloned << answer << QString(gone) << asked;
        };

        // clang-format off
        //  name                        id           img_dir removing cloned answer gone   asked
        row("empty folder",             "empty",     "img", true,  false, true,  "empty",   false);
        // Shows how a folder name comes from an id: the blank turns into an underscore, stars and
        // hashes are dropped. By the same rule the ids "#.#" and ".*." further down come out as
        // "." and "..", which must not be followed.
        row("blanks, stars and hashes", "my *note#", "img", true,  false, true,  "my_note", false);
        row("non-empty, Yes",           "full",      "img", true,  false, true,  "full",    true);
        row("non-empty, No",            "full",      "img", true,  false, false, "",        true);
        row("not removing",             "full",      "img", false, false, true,  "",        false);
        row("not removing, empty",      "empty",     "img", false, false, true,  "",        false);
        row("note lives on",            "empty",     "img", true,  true,  true,  "",        false);
        row("no folder",                "none",      "img", true,  false, true,  "",        false);
        // clang-format on

        // Ids from the file must not reach outside img_dir or below its direct sub-folders.
        for (const char* id : {"", ".", "..", "*", "#.#", ".*.", "../outside", "a/b", "a\\b",
                               "link", "alias", "@/outside"})
            row("hostile id \"" + QByteArray(id) + "\"", id, "img", true, false, true, "", false);
        // With img_dir empty, a path made from the id alone would name one of these folders in the
        // workspace. The folder spare is empty, so it would go without a question.
        for (const char* id : {"outside", "spare", "img"})
            row("empty img_dir, id \"" + QByteArray(id) + "\"", id, "", true, false, true, "",
                false);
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

        const QStringList fixture = {"img/empty/",     "img/my_note/", "img/full/1.png",
                                     "img/full/2.png", "img/a/b/",     "img/a\\b/",
                                     "outside/x.png",  "spare/"};
        for (const QString& path : fixture) {
            if (path.endsWith('/'))
                QVERIFY(QDir(workspace->path(".")).mkpath(path));
            else
                workspace->write(path, "png");
        }
        // This link leads out of img and alias leads to img/full; removing a note with either id
        // must touch neither the link nor what it points to.
        QVERIFY(QFile::link(workspace->path("outside"), workspace->path("img/link")));
        QVERIFY(QFile::link(workspace->path("img/full"), workspace->path("img/alias")));
        settings.img_dir = imgDir.isEmpty() ? QString() : workspace->path(imgDir);
        prompts->answers = {answer};

        Tree t(cloned ? "X,Y(X)" : "X");
        // The shape could not spell the empty id, so the note gets its id by a rename. @ becomes
        // the workspace's path, which is known only at run time.
        const QString id = QString(noteId).replace("@", workspace->path("."));
        ::changeNoteId("X", id);
        // Must come before the removal, which destroys the items that these ids are read from.
        const QStringList noteIds = noteIdsAtOrBelow(t.root->itemsRemovedWith(0));
        QVERIFY(t.root->removeChildAt(0, unheard()));
        // Only the remove command takes folders away; other removals leave them. Without a
        // desktop trash they wait in a holding folder for an undo.
        installTrashMover([](const QString&, QString*) { return false; });
        QList<SetAsideFolder> setAside;
        if (removing)
            setAside = setAsideImageFoldersOfRemovedNotes(noteIds, [](const QString& question) {
                return prompt::askYesNo(prompt::Icon::Warning, QString(), question, true);
            });

        QCOMPARE(prompts->shown.size(), asked ? 1 : 0);
        if (asked) {
            const auto& box = prompts->shown.first();
            QCOMPARE(box.icon, prompt::Icon::Warning);
            QCOMPARE(box.title, QString());
            QCOMPARE(box.text, "Folder " + settings.img_dir + "/" + noteId +
                                   " is not empty and contains 2 files! .Delete folder ? ");
        }
        for (const QString& path : fixture) {
            const bool expectGone = !gone.isEmpty() && path.startsWith("img/" + gone + "/");
            QVERIFY2(QFileInfo::exists(workspace->path(path)) != expectGone, qPrintable(path));
        }
        // QFileInfo::exists would follow the link and answer for its target, so the link itself is
        // checked.
        QVERIFY(QFileInfo(workspace->path("img/link")).isSymLink());
        QVERIFY(QFileInfo(workspace->path("img/alias")).isSymLink());
        QCOMPARE(itemsById.contains(id), cloned);

        // What went comes back whole, and goes again; forgotten, it leaves nothing behind.
        QCOMPARE(setAside.size(), gone.isEmpty() ? 0 : 1);
        for (SetAsideFolder& folder : setAside) {
            QVERIFY(bringBackFolder(folder));
            for (const QString& path : fixture)
                QVERIFY2(QFileInfo::exists(workspace->path(path)), qPrintable(path));
            QVERIFY(setAsideFolderAgain(folder));
            QVERIFY(!QFileInfo::exists(workspace->path("img/" + gone)));
            forgetSetAsideFolder(folder);
        }
        QVERIFY(!QFileInfo::exists(workspace->path("img/.removed-images")));
    }

    void uniqueId_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QStringList& taken, const char* text,
                            const char* expected) {
            QTest::newRow(name) << taken << QString(text) << QString(expected);
        };

        // Blanks turn into underscores and exclamation marks are dropped; then one mark is added
        // at a time until the id is free. Hence "x!" in a row below is cut to x, found taken and
        // becomes "x!" again.
        row("free", {}, "a b!c", "a_bc");
        row("taken", {"a_bc"}, "a b!c", "a_bc!");
        row("twice taken", {"temp_task", "temp_task!"}, "temp task", "temp_task!!");
        row("marks come back", {"x"}, "x!", "x!");
        row("case counts", {"abc"}, "Abc", "Abc");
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
        const auto row = [](const char* name, const QStringList& taken, const char* newId,
                            const char* expected) {
            QTest::newRow(name) << taken << QString(newId) << QString(expected);
        };

        // A free title is used as it is. Only a taken one goes the way of uniqueId: "my title"
        // becomes "my_title", and if that is taken too, "my_title!".
        row("free title keeps its blank", {}, "my title", "my title");
        row("taken title", {"my title"}, "my title", "my_title");
        row("taken both ways", {"my title", "my_title"}, "my title", "my_title!");
        row("unchanged", {}, "x", "x");
    }
    void changeNoteId()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, newId);
        QFETCH(QString, expected);

        Tree t("x,A(x),B(x)" + (taken.isEmpty() ? "" : "," + taken.join(',')));
        TaskData* note = t.note("x");
        // Leaves x#0 and x#2. The rename must keep the gap and not number the items anew.
        delete t["x#1"];
        ::changeNoteId("x", newId);

        QCOMPARE(note->id, expected);
        QCOMPARE(itemsById.value(expected), note);
        QCOMPARE(note->items.first()->id(), expected + "#0");
        QCOMPARE(note->items.last()->id(), expected + "#2");
        checkConsistent(t.root.get());
    }

    void changedFlags()
    {
        // The flag sits on the note, so it is seen from every place where the note stands, and
        // clearing below X also clears B and C under A. The notes A and D are not below X and keep
        // theirs.
        Tree t("A(B(C)),D,X(B)");
        t.note("C")->changed = true;
        QVERIFY(t.root->anyChanged());
        QVERIFY(t["X#0"]->anyChanged()); // C is seen through the clone of B
        QVERIFY(!t["D#0"]->anyChanged());

        t.note("A")->changed = true;
        t.note("D")->changed = true;
        t["X#0"]->clearChanged(); // B and C, shared with A's subtree
        QVERIFY(!t.note("C")->changed);
        QVERIFY(t.note("A")->changed);
        QVERIFY(t.note("D")->changed);
    }

    // The search's matcher must find exactly what QString::contains finds without regard to
    // case: letters with several cased forms, folds that leave ASCII, surrogate pairs.
    void caseFoldedMatcherAgreesWithQt()
    {
        // The Kelvin sign folds to k and the long s to s, so a letter outside ASCII can match one
        // inside it. The two Deseret letters are a case pair made of surrogates; the last letter
        // has no case.
        const QString alphabet = QString::fromUtf16(
            u"aAbkKsSzZ\u212A\u017F\u00DF\u1E9E\u0130i\u0131I\u03A3\u03C3\u03C2\u0416\u0436"
            u"\u0401\u0451 #\U00010400\U00010428\U0001D400");
        // A fixed seed, so that a failure comes back on the next run.
        QRandomGenerator random(4711);
        auto randomText = [&](int longest) {
            QString text;
            const int length = random.bounded(longest + 1);
            for (int i = 0; i < length; ++i) {
                // A pair is taken whole, or now and then half of it on its own.
                int at = random.bounded(int(alphabet.size()));
                // Landing on a low half steps back to its high half three times in four; otherwise
                // the low half stands alone. A high half brings its low one along at the same
                // rate, and at + 1 stays inside the alphabet, as each high half there is followed
                // by its low one.
                if (alphabet.at(at).isLowSurrogate() && random.bounded(4) != 0)
                    --at;
                text += alphabet.at(at);
                if (alphabet.at(at).isHighSurrogate() && random.bounded(4) != 0)
                    text += alphabet.at(at + 1);
            }
            return text;
        };
        for (int i = 0; i < 20000; ++i) {
            const QString haystack = randomText(i % 2 ? 40 : 700);
            QString needle = randomText(i % 3 + 1);
            // Often a piece of the haystack in other cases, so that matches are common.
            if (random.bounded(2) && haystack.size() > 4) {
                // At least 4 units remain after from, and mid clips a piece that runs past the
                // end. The piece may split a pair, and changing case may alter its length (ß
                // becomes SS), so a match is likely but not certain; only agreement with Qt
                // counts.
                const int from = random.bounded(int(haystack.size()) - 3);
                needle = haystack.mid(from, 1 + random.bounded(8));
                needle = random.bounded(2) ? needle.toUpper() : needle.toLower();
            }
            QVERIFY2(CaseFoldedMatcher(needle).foundIn(haystack) ==
                         haystack.contains(needle, Qt::CaseInsensitive),
                     qPrintable(needle + " in " + haystack));
        }
    }

    // What the random texts above do not reach: letters of four forms, which take every unit
    // that the matcher looks for side by side, and texts that are empty but not null.
    void caseFoldedMatcherEdges_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<bool>("found");
        const auto text = [](const char16_t* units) { return QString::fromUtf16(units); };
        // Eight units at a time are compared with every form of the letter at once, the rest
        // one by one: the forms stand inside a block and after the last one.
        QTest::newRow("theta as its symbol, within a block")
            << text(u"\u03B8") << text(u"abc\u03D1defghijk") << true;
        QTest::newRow("theta as its capital symbol, within a block")
            << text(u"\u03B8") << text(u"ab\u03F4cdefghijklmn") << true;
        // The text is 9 units long and the symbol is the ninth, so it is the first one after the
        // block of eight.
        QTest::newRow("theta as its capital symbol, after the blocks")
            << text(u"\u0398") << text(u"abcdefgh\u03F4") << true;
        QTest::newRow("iota as its prosgegrammeni, after a letter")
            << text(u"x\u0399") << text(u"X\u1FBEyz0123456789") << true;
        QTest::newRow("iota as the combining ypogegrammeni")
            << text(u"\u03B9") << text(u"abcdefghijklmn\u0345o") << true;
        QTest::newRow("te as its narrow historic form")
            << text(u"\u0422") << text(u"ab\u1C85cdefghijkl") << true;
        // All four forms occur, each with another letter after it, so no two stand together; the
        // doubled letter at the end is iota.
        QTest::newRow("four forms of theta, none twice")
            << text(u"\u03B8\u03B8") << text(u"\u0398a\u03B8b\u03D1c\u03F4d\u03B9\u03B9") << false;
        QTest::newRow("empty in empty") << QString("") << QString("") << true;
        QTest::newRow("empty in null") << QString("") << QString() << true;
        QTest::newRow("longer than the text") << QString("abc") << QString("AB") << false;
    }

    void caseFoldedMatcherEdges()
    {
        QFETCH(QString, needle);
        QFETCH(QString, haystack);
        QFETCH(bool, found);
        QCOMPARE(haystack.contains(needle, Qt::CaseInsensitive), found); // the row is Qt's answer
        QCOMPARE(CaseFoldedMatcher(needle).foundIn(haystack), found);
    }

private:
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<ScriptedPrompt> prompts;
};

QTEST_GUILESS_MAIN(TestTask)
#include "tst_task.moc"
