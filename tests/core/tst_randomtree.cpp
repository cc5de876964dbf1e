#include "proxymodel.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "timesums.h"
#include "treebuilder.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSet>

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
        if (!model.readXml()) {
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

// What a search shows, worked out afresh: a note matches by its title (or text, without "#").
bool shownBySearch(const Task* item, const QString& text)
{
    bool shown = false;
    for (const Task* child : item->children)
        shown |= shownBySearch(child, text);
    const QString needle = QString(text).remove('#');
    const TaskData* note = item->data;
    return shown || note->name.contains(needle, Qt::CaseInsensitive) ||
           (!text.contains('#') && note->text.contains(needle, Qt::CaseInsensitive));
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

        const quint32 seed = qEnvironmentVariableIsSet("KBK_RANDOM_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("KBK_RANDOM_SEED"))
                                 : 20261215;
        const int commands = qEnvironmentVariableIsSet("KBK_RANDOM_COMMANDS")
                                 ? qEnvironmentVariableIntValue("KBK_RANDOM_COMMANDS")
                                 : 5000;
        QRandomGenerator random(seed);

        auto* root = new Task("root", 0, 0);
        auto model = std::make_unique<TaskModel>(root);
        ProxyModel proxy;
        proxy.taskModel = model.get();
        proxy.setSourceModel(model.get());
        QAbstractItemModelTester modelTester(model.get(),
                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester proxyTester(&proxy,
                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        QVERIFY(!model->readXml());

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
            switch (command) {
            case 0:
                what = "insert after";
                model->insertNewTask(index, random.bounded(2));
                break;
            case 1:
                what = "insert below";
                model->insertNewSubTask(index, random.bounded(2));
                break;
            case 2:
                what = "up";
                model->moveTaskUp(index);
                break;
            case 3:
                what = "down";
                model->moveTaskDown(index);
                break;
            case 4:
                what = "left";
                model->moveTaskLeft(index);
                break;
            case 5:
                what = "right";
                model->moveTaskRight(index);
                break;
            case 6:
                what = "copy link";
                linkSource = index;
                break;
            case 7:
                what = "paste link";
                model->linkSubTask(index, linkSource);
                break;
            case 8: {
                what = "move link";
                if (model->linkSubTask(index, linkSource) && linkSource.isValid())
                    model->removeItemOnly(linkSource);
                break;
            }
            case 9:
                what = "remove";
                // Keeps the tree from dying out.
                if (items.size() > 3)
                    model->removeTask(index);
                break;
            case 10:
                what = "ctrl+delete";
                if (items.size() > 3)
                    model->onCtrlDeleteKey(index);
                break;
            default:
                what = "reload";
                QVERIFY(model->writeXml(settings.database));
                Report report;
                QVERIFY(!model->readXml(&report));
                // A tree the program wrote reads back without a word to the user.
                QCOMPARE(report.messages.size(), 0);
                break;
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
            const QStringList words{"temp task", "new note", "Note B", "#ne", "#b"};
            const QString word = words.at(random.bounded(int(words.size())));
            const QString search =
                random.bounded(3) == 0 || !word.startsWith(lastSearch) || lastSearch == word
                    ? word.left(1 + random.bounded(2))
                    : word.left(lastSearch.size() + 1);
            model->searchEngine().search(root, search);
            proxy.invalidate();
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
};

QTEST_GUILESS_MAIN(TestRandomTree)
#include "tst_randomtree.moc"
