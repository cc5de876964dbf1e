#include "proxymodel.h"
#include "searchreference.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "timesums.h"
#include "treebuilder.h"
#include "treejournal.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>

#include <deque>

#include <memory>
#include <utility>

// Many random tree commands on a small tree with clones, with both models watched for breaches
// of Qt's model contract. After every command the tree is written and read into a fresh tree:
// no note that can be reached on screen may be missing from the file, and the file must
// describe a tree that reads and writes back unchanged.
//
// KBK_RANDOM_SEED replays a run or starts another one; KBK_RANDOM_COMMANDS sets its length
// (default 5000).

namespace
{

const QByteArray start = "<task name=\"root\">\n"
                         "    <task name=\"A\" id=\"A\" flags=\"5\">\n"
                         "        <task name=\"B\" id=\"B\" flags=\"5\">\n"
                         "            <task name=\"C\" id=\"C\" flags=\"5\"/>\n"
                         "        </task>\n"
                         "        <task name=\"E\" id=\"E\" flags=\"5\"/>\n"
                         "    </task>\n"
                         "    <task name=\"D\" id=\"D\" flags=\"5\">\n"
                         "        <link with=\"B\"/>\n"
                         "        <task name=\"F\" id=\"F\" flags=\"5\"/>\n"
                         "    </task>\n"
                         "    <link with=\"E\"/>\n"
                         "</task>\n";

void collect(Task* item, QList<Task*>& items)
{
    for (Task* child : item->children) {
        items.append(child);
        collect(child, items);
    }
}

// Note ids, children in parentheses.
QString idOutline(const Task* item)
{
    QStringList parts;
    for (const Task* child : item->children)
        parts << child->data->id +
                     (child->children.isEmpty() ? QString() : "(" + idOutline(child) + ")");
    return parts.join(' ');
}

QSet<QString> noteIds(Task* root)
{
    QList<Task*> items;
    collect(root, items);
    QSet<QString> ids;
    for (const Task* item : items)
        ids.insert(item->data->id);
    return ids;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the file into a tree of its own, with a table of its own, and hands back its outline
// and note ids; the tree under test keeps its table.
struct ReadBack {
    QString outline;
    QSet<QString> ids;
    QByteArray rewritten;
};

ReadBack readBack(const QString& path, const QString& rewritePath)
{
    const QString database = std::exchange(settings.database, path);
    auto table = std::exchange(itemsById, {});
    ReadBack result;
    {
        Task root("root", 0, 0);
        TaskModel model(&root);
        if (model.readXml(settings.database)) {
            result.outline = idOutline(&root);
            result.ids = noteIds(&root);
            if (model.writeXml(rewritePath))
                result.rewritten = fileBytes(rewritePath);
        }
    }
    itemsById = std::move(table);
    settings.database = database;
    return result;
}

// What a search shows, worked out afresh.
bool shownBySearch(const Task* item, const QString& text)
{
    bool shown = false;
    for (const Task* child : item->children)
        shown |= shownBySearch(child, text);
    return shown || referenceMatches(item->data, text);
}

// The rows, planned sums and search marks that the tree keeps must be those worked out anew.
QString keptFiguresDiffer(Task* root, const QString& search)
{
    QList<Task*> items{root};
    collect(root, items);
    for (Task* item : items) {
        if (item->parent && item->row() != item->parent->children.indexOf(item))
            return "row of " + item->id();
        const QString kept = plannedText(item);
        item->plannedKnown = false;
        if (plannedText(item) != kept)
            return "planned sum of " + item->id();
        if (item->visible != shownBySearch(item, search))
            return "search mark of " + item->id();
    }
    return {};
}

// Every note in the tree is found under its id, and nothing else is: a note the history keeps
// out of the tree holds its id without being found.
QString tableDiffers(Task* root)
{
    QList<Task*> items;
    collect(root, items);
    QSet<const TaskData*> notes;
    for (const Task* item : items) {
        notes.insert(item->data);
        if (itemsById.value(item->data->id) != item->data)
            return "the table misses " + item->data->id;
        if (!item->data->items.contains(item))
            return item->id() + " is not among its note's items";
    }
    if (itemsById.size() != notes.size())
        return QString("the table holds %1 notes, the tree %2")
            .arg(itemsById.size())
            .arg(notes.size());
    return {};
}

// Runs one of the commands 0 to 10 on the item at the index and says which it was.
QString treeCommand(int command, TaskModel& model, const QModelIndex& index, qsizetype items,
                    QRandomGenerator& random, QPersistentModelIndex& linkSource)
{
    switch (command) {
    case 0:
        model.insertNewTask(index, random.bounded(2));
        return "insert after";
    case 1:
        model.insertNewSubTask(index, random.bounded(2));
        return "insert below";
    case 2:
        model.moveTaskUp(index);
        return "up";
    case 3:
        model.moveTaskDown(index);
        return "down";
    case 4:
        model.moveTaskLeft(index);
        return "left";
    case 5:
        model.moveTaskRight(index);
        return "right";
    case 6:
        linkSource = index;
        return "copy link";
    case 7:
        model.linkSubTask(index, linkSource);
        return "paste link";
    case 8:
        if (model.linkSubTask(index, linkSource) && linkSource.isValid())
            model.removeItemOnly(linkSource);
        return "move link";
    case 9:
        // Keeps the tree from dying out.
        if (items > 3)
            model.removeTask(index);
        return "remove";
    default:
        if (items > 3)
            model.onCtrlDeleteKey(index);
        return "ctrl+delete";
    }
}

// A number given in the environment, or the default.
int fromEnvironment(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

// A proxy over the model, with both watched for breaches of Qt's model contract.
struct WatchedModels {
    explicit WatchedModels(TaskModel* model)
        : proxy(model), modelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal),
          proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Set to the model before the tester looks at it.
    struct Proxy : ProxyModel {
        explicit Proxy(TaskModel* model)
        {
            taskModel = model;
            setSourceModel(model);
        }
    } proxy;
    QAbstractItemModelTester modelTester;
    QAbstractItemModelTester proxyTester;
};

} // namespace

class TestRandomTree : public QObject
{
    Q_OBJECT

private slots:
    void randomCommands()
    {
        // Each step writes three files; on a memory file system the syncs cost nothing.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
        Workspace workspace;
        ScriptedPrompt boxes; // the "Info1" box of removals is answered and recorded
        workspace.write("db.xml", start);
        settings.database = workspace.path("db.xml");

        const auto seed = quint32(fromEnvironment("KBK_RANDOM_SEED", 20261215));
        const int commands = fromEnvironment("KBK_RANDOM_COMMANDS", 5000);
        QRandomGenerator random(seed);

        auto* root = new Task("root", 0, 0);
        auto model = std::make_unique<TaskModel>(root);
        WatchedModels watched(model.get());
        QVERIFY(model->readXml(settings.database));

        const QString written = workspace.path("written.xml");
        const QString rewritten = workspace.path("rewritten.xml");
        QPersistentModelIndex linkSource;
        QStringList done;
        QString lastSearch;
        for (int step = 0; step < commands; ++step) {
            QList<Task*> items;
            collect(root, items);
            auto pick = [&]() -> QModelIndex {
                if (items.isEmpty() || random.bounded(10) == 0)
                    return {};
                return model->indexOfTask(items.at(random.bounded(int(items.size()))));
            };
            const QModelIndex index = pick();
            // A tree that grew large is cut back, so that each step stays quick.
            const int command = items.size() > 40 ? 9 + random.bounded(3) : random.bounded(12);
            QString what;
            if (command < 11) {
                what = treeCommand(command, *model, index, items.size(), random, linkSource);
            } else {
                what = "reload";
                QVERIFY(model->writeXml(settings.database));
                Report report;
                QVERIFY(model->readXml(settings.database, &report));
                // A tree the program wrote reads back without a word to the user.
                QCOMPARE(report.messages.size(), 0);
            }
            done << QString::number(step) + " " + what;

            // Now and then a planned time, a flag, a title or a text changes, and a search
            // goes on by a letter or starts anew.
            if (const QList<Task*> now =
                    [&] {
                        QList<Task*> all;
                        collect(root, all);
                        return all;
                    }();
                !now.isEmpty() && random.bounded(3) == 0) {
                TaskData* note = now.at(random.bounded(int(now.size())))->data;
                switch (random.bounded(5)) {
                case 0:
                    note->setTime(random.bounded(4) * 1.5);
                    break;
                case 1:
                    note->setPlannedFlag(TaskData::DoneFlag, random.bounded(2));
                    break;
                case 2:
                    note->setPlannedFlag(TaskData::CountedFlag, random.bounded(2));
                    break;
                case 3:
                    note->setName(random.bounded(2) ? "temp" : "Note B");
                    break;
                default:
                    note->setText(random.bounded(2) ? "a new task" : QString());
                    break;
                }
                done.last() += ", " + note->id + " changed";
            }
            const QStringList words{"temp task", "new note",   "Note B", "#ne",
                                    "#b",        "task -temp", "\"w no"};
            const QString word = words.at(random.bounded(int(words.size())));
            const QString search =
                random.bounded(3) == 0 || !word.startsWith(lastSearch) || lastSearch == word
                    ? word.left(1 + random.bounded(2))
                    : word.left(lastSearch.size() + 1);
            model->searchEngine().search(root, search);
            watched.proxy.invalidate();
            lastSearch = search;

            QVERIFY(model->writeXml(written));
            const ReadBack first = readBack(written, rewritten);
            const QString context = QString("seed %1, step %2 (%3)\nlast commands: %4\n%5")
                                        .arg(seed)
                                        .arg(step)
                                        .arg(what)
                                        .arg(done.mid(qMax(0, int(done.size()) - 6)).join(", "))
                                        .arg(idOutline(root));
            QVERIFY2(!first.rewritten.isEmpty(), qPrintable("unreadable file; " + context));
            QVERIFY2(first.ids == noteIds(root), qPrintable("notes lost; " + context));
            const ReadBack second = readBack(rewritten, written);
            QVERIFY2(second.outline == first.outline,
                     qPrintable("the file does not read back as it was written; " + context));
            const QString differs = keptFiguresDiffer(root, lastSearch);
            QVERIFY2(differs.isEmpty(), qPrintable(differs + " is out of date; " + context));
        }
        model.reset();
        delete root;
        qDebug() << "seed" << seed << "commands" << commands;
    }

    // Random commands, each recorded, with undos and redos in between: every undo and redo
    // must give back the very bytes the tree had at that point of its history, and the id
    // table must hold exactly the notes in the tree. The history is bounded and ends at a
    // reload, as the program's is.
    void randomUndoRedo()
    {
        ScriptedPrompt boxes;
        Workspace workspace;
        workspace.write("db.xml", start);
        settings.database = workspace.path("db.xml");
        const auto seed = quint32(fromEnvironment("KBK_RANDOM_SEED", 20261216));
        const int commands = fromEnvironment("KBK_RANDOM_COMMANDS", 5000);
        QRandomGenerator random(seed);

        auto* root = new Task("root", 0, 0);
        auto model = std::make_unique<TaskModel>(root);
        WatchedModels watched(model.get());
        QVERIFY(model->readXml(settings.database));

        // done.at(i) led from states.at(i) to states.at(i + 1); undone is redone from the back.
        std::deque<std::unique_ptr<TreeJournal>> done;
        std::vector<std::unique_ptr<TreeJournal>> undone;
        QList<QByteArray> states{model->toXml()};
        QPersistentModelIndex linkSource;
        QStringList log;
        const auto check = [&](const QString& what, int step) {
            const QString context = QString("seed %1, step %2 (%3)\nlast: %4\n%5")
                                        .arg(seed)
                                        .arg(step)
                                        .arg(what)
                                        .arg(log.mid(qMax(0, int(log.size()) - 8)).join(", "))
                                        .arg(idOutline(root));
            QVERIFY2(model->toXml() == states.at(qsizetype(done.size())),
                     qPrintable("the tree is not as it was; " + context));
            const QString differs = tableDiffers(root);
            QVERIFY2(differs.isEmpty(), qPrintable(differs + "; " + context));
        };
        const auto undoOne = [&] {
            model->undo(*done.back());
            undone.push_back(std::move(done.back()));
            done.pop_back();
        };
        const auto redoOne = [&] {
            model->redo(*undone.back());
            done.push_back(std::move(undone.back()));
            undone.pop_back();
        };
        for (int step = 0; step < commands; ++step) {
            const int choice = random.bounded(20);
            if (choice < 4 && !done.empty()) {
                undoOne();
                log << "undo";
            } else if (choice < 7 && !undone.empty()) {
                redoOne();
                log << "redo";
            } else if (choice == 7) {
                // The history goes before the tree it refers to.
                done.clear();
                undone.clear();
                QVERIFY(model->writeXml(settings.database));
                QVERIFY(model->readXml(settings.database));
                states = {model->toXml()};
                log << "reload";
            } else {
                QList<Task*> items;
                collect(root, items);
                const QModelIndex index =
                    items.isEmpty() || random.bounded(10) == 0
                        ? QModelIndex()
                        : model->indexOfTask(items.at(random.bounded(int(items.size()))));
                const int command = items.size() > 40 ? 9 + random.bounded(2) : random.bounded(13);
                auto journal = std::make_unique<TreeJournal>();
                model->record(journal.get());
                QString what;
                if (command < 11) {
                    what = treeCommand(command, *model, index, items.size(), random, linkSource);
                } else if (command == 11) {
                    what = "sort";
                    sortByTitle(model.get(), index.parent());
                } else {
                    what = "cell";
                    const QModelIndex cell = index.siblingAtColumn(random.bounded(2));
                    if (random.bounded(2))
                        model->setData(cell, random.bounded(2) ? Qt::Checked : Qt::Unchecked,
                                       Qt::CheckStateRole);
                    else
                        model->setData(cell, QString::number(random.bounded(4) * 1.5));
                }
                model->record(nullptr);
                log << what;
                if (journal->isEmpty())
                    continue;
                done.push_back(std::move(journal));
                undone.clear();
                states.resize(qsizetype(done.size()));
                states.append(model->toXml());
                // The oldest commands drop out of a long history.
                if (done.size() > 60) {
                    done.pop_front();
                    states.removeFirst();
                }
            }
            check(log.last(), step);
            if (QTest::currentTestFailed())
                return;
        }
        // Back to the start of the history and forward to its end, byte for byte.
        while (!done.empty())
            undoOne();
        check("undo all", commands);
        while (!undone.empty())
            redoOne();
        check("redo all", commands);
        done.clear();
        model.reset();
        delete root;
        QVERIFY(itemsById.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRandomTree)
#include "tst_randomtree.moc"
