#include "treefile.h"

#include "databaseparser.h"
#include "filewriter.h"
#include "idtable.h"
#include "inputlimits.h"
#include "report.h"
#include "task.h"
#include "taskmodel.h"
#include "treesnapshot.h"
#include "writerplan.h"

#include <QCoreApplication>
#include <QSet>

#include <tinyxml2.h>

namespace merge
{

namespace
{

// Nobody watches the trees of a merge.
class Unheard : public TreeListener
{
public:
    void beginInsert(Task*, int, int) override {}
    void endInsert() override {}
    void beginRemove(Task*, int, int) override {}
    void endRemove() override {}
    bool beginMove(Task*, int, Task*, int) override { return true; }
    void endMove() override {}
};

// What the file holds of the tree below the root, as the writer's plan says: each note in
// full once, links elsewhere. Where the reader found ids taken twice, the later notes of such
// an id get "!" added to it.
Tree takeTree(const Task* root, bool idsTakenTwice)
{
    TreeSnapshot snapshot = snapshotOf(root);
    const std::vector<PlannedItem> plan = planItems(snapshot);
    const int elements = int(plan.size());
    auto noteAt = [&](int element) {
        return size_t(snapshot.items[size_t(plan[size_t(element)].item)].note);
    };
    Tree tree;
    tree.notes.reserve(elements);
    Note top;
    top.name = snapshot.notes[0].name;
    top.id = snapshot.notes[0].id;
    tree.notes.append(top);
    // Each of the snapshot's notes as a note of the tree; -1 for one that the plan does not
    // write in full, whose links are passed over.
    std::vector<int> noteOf(snapshot.notes.size(), -1);
    for (int k = 1; k < elements; ++k) {
        if (plan[size_t(k)].link)
            continue;
        // Each note is written in full once, so its values can move out of the snapshot.
        const size_t at = noteAt(k);
        NoteValues& values = snapshot.notes[at];
        Note note;
        note.id = std::move(values.id);
        note.name = std::move(values.name);
        note.text = std::move(values.text);
        note.view = std::move(values.view);
        note.time = values.time;
        note.cost = values.cost;
        note.flags = values.flags;
        noteOf[at] = int(tree.notes.size());
        tree.notes.append(std::move(note));
    }
    const int n = tree.size();
    tree.home.fill(-1, n);
    tree.children.resize(n);
    QList<int> lastParent(n, -1);
    for (int k = 0; k < elements; ++k) {
        if (plan[size_t(k)].link)
            continue;
        const int parent = k == 0 ? 0 : noteOf[noteAt(k)];
        for (int c = plan[size_t(k)].firstChild; c >= 0; c = plan[size_t(c)].next) {
            const int child = noteOf[noteAt(c)];
            // A parent holds a note once, as the reader makes it.
            if (child < 0 || lastParent[child] == parent)
                continue;
            lastParent[child] = parent;
            if (!plan[size_t(c)].link)
                tree.home[child] = parent;
            tree.children[parent].append(child);
        }
    }
    // The reader keeps every note of an id taken twice; the merge tells them apart.
    if (!idsTakenTwice)
        return tree;
    QSet<QString> ids;
    for (int i = 1; i < n; ++i)
        ids.insert(tree.notes[i].id);
    QSet<QString> seen;
    for (int i = 1; i < n; ++i) {
        QString& id = tree.notes[i].id;
        if (seen.contains(id))
            while (ids.contains(id))
                id += '!';
        seen.insert(id);
        ids.insert(id);
    }
    return tree;
}

} // namespace

Tree treeOf(const Task* root)
{
    return takeTree(root, false);
}

Outcome readTree(const QString& path, Tree& tree)
{
    // The table of ids is the open tree's; the merge reads one tree at a time.
    resetTaskGlobals();
    Outcome read;
    {
        Task root("root", 0, 0);
        TaskModel model(&root);
        Report report;
        read = model.readXml(path, &report);
        // After a read that worked, the report tells only of ids taken twice.
        if (read)
            tree = takeTree(&root, !report.messages.isEmpty());
        // Emptied before the items go: a note destroyed then has no entry to look up and take
        // out.
        resetTaskGlobals();
    }
    return read;
}

Written writeTree(Tree tree, const QString& path)
{
    Written written;
    resetTaskGlobals();
    {
        Unheard unheard;
        Task root("root", 0, 0);
        root.data->name = tree.notes[0].name;
        const int n = tree.size();
        QList<TaskData*> noteOf(n, nullptr);
        noteOf[0] = root.data;
        // Notes in full first, each below its home's only item, in the order of the children.
        QList<int> order{0};
        QList<int> level(n, 0);
        int deepest = 0;
        for (int k = 0; k < order.size(); ++k) {
            const int p = order[k];
            for (int c : tree.children[p]) {
                if (tree.home[c] != p)
                    continue;
                Note& note = tree.notes[c];
                TaskData prototype;
                prototype.id = std::move(note.id);
                prototype.name = std::move(note.name);
                prototype.text = std::move(note.text);
                prototype.view = std::move(note.view);
                prototype.time = note.time;
                prototype.cost = note.cost;
                prototype.flags = note.flags;
                noteOf[c] =
                    noteOf[p]->items.first()->addNoteOutsideTable(std::move(prototype), unheard);
                order.append(c);
                level[c] = level[p] + 1;
                deepest = qMax(deepest, level[c]);
            }
        }
        // Then the links below every item of their holder, those deepest in the tree first,
        // as the reader makes them.
        qint64 items = n - 1;
        bool tooLarge = false;
        for (auto it = order.crbegin(); it != order.crend() && !tooLarge; ++it) {
            const int p = *it;
            // A link whose subtree holds a note above the place is dropped, so no link lands
            // inside the subtree it copies or copies the holder: the holder's items, and the
            // size of each copy, stay as they are through its links.
            const QList<Task*> places = noteOf[p]->items;
            for (int c : tree.children[p]) {
                if (tree.home[c] == p || !noteOf[c])
                    continue;
                const qint64 copy = subtreeItems(noteOf[c]->items.first());
                for (Task* place : places) {
                    items += copy;
                    if (items > maxTreeItems) {
                        tooLarge = true;
                        break;
                    }
                    if (!place->addChild(noteOf[c], -1, unheard) && place == places.first())
                        ++written.droppedLinks;
                }
                if (tooLarge)
                    break;
            }
        }
        if (tooLarge || subtreeDepth(&root) - 1 > maxTreeDepth) {
            written.ok = false;
            written.reason =
                QCoreApplication::translate(
                    "merge", "The merged tree would hold more than %1 items or go more than "
                             "%2 levels deep.")
                    .arg(maxTreeItems)
                    .arg(maxTreeDepth);
        } else {
            TaskModel model(&root);
            const QByteArray bytes = model.toXml();
            // Elements nest one level deeper than the notes, and a link one more. The parser
            // takes trees of every file the printer writes up to a depth of its own (100 for
            // the Debian build): trees well within that are not parsed again.
            constexpr int surelyParsed = 64;
            const tinyxml2::XMLError error = deepest + 2 <= surelyParsed
                                                 ? tinyxml2::XML_SUCCESS
                                                 : databasexml::checkDatabase(bytes);
            if (error != tinyxml2::XML_SUCCESS) {
                written.ok = false;
                written.reason =
                    QCoreApplication::translate(
                        "merge", "The merged tree would not read back (tinyxml2::XMLError=%1): "
                                 "it nests deeper than the reader takes.")
                        .arg(int(error));
            } else {
                static_cast<Outcome&>(written) =
                    filewriter::replaceFile(path, filewriter::textFileBytes(bytes));
            }
        }
    }
    resetTaskGlobals();
    return written;
}

} // namespace merge
