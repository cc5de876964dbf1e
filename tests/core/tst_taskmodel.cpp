/*
 * Drives a TaskModel over a small fixed tree and checks what views would get from it: columns,
 * flags, drawn state, stored edits and the effect of structural operations. For every test
 * function and data row, init builds a fresh workspace, prompt script, tree and model, and cleanup
 * takes them down in reverse order. Indexes are written as paths of row numbers, so {1, 0} is the
 * B under D. One TaskData can have several Task places, and many checks turn on a change reaching
 * the right ones. The structural cases are also watched through a ProxyModel, with and without a
 * search.
 */
#include "proxymodel.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "treebuilder.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QSignalSpy>

#include <functional>
#include <memory>

using Operation = std::function<void(TaskModel&)>;
// The operation column of structuralSlots_data stores whole functions, so Qt's meta-type system
// has to know the type before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Operation)

namespace
{

// Walks the model depth first through index() and rowCount() alone, so the text shows what a view
// would get, not what the Task tree holds. Each level adds two blanks and each row ends in a line
// break: C below B below A gives "A\n  B\n    C\n". The layout has to match that of outline(),
// with which it is compared.
QString proxyOutline(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0)
{
    QString text;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        text += QString(depth * 2, ' ') + index.data().toString() + "\n";
        text += proxyOutline(model, index, depth + 1);
    }
    return text;
}

} // namespace

// Fixture and tests share one tree. The tests change it freely, since no state outlives a single
// run between init and cleanup.
class TestTaskModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Workspace> workspace;
    // Its list of shown prompts lets structuralSlots prove that the operations open none.
    std::unique_ptr<ScriptedPrompt> boxes;
    // Owned by the fixture, not by the model: cleanup deletes it by hand once the model is gone.
    Task* root = nullptr;
    std::unique_ptr<TaskModel> model;

    // A (B (C)), D (clone of B (C)), E
    void buildTree()
    {
        // The title of this item also serves as the header of the first column, as the "root"
        // entries in the header lists show.
        root = new Task("root", 0, 0);
        model = std::make_unique<TaskModel>(root);
        addNote(root, "A");
        TaskData* b = addNote(firstItem("A"), "B");
        addNote(b->items.first(), "C");
        addNote(root, "D");
        // Adds a second place for the same TaskData instead of a copy. C hangs below B, so it
        // gains a second place too, and the paths {0, 0, 0} and {1, 0, 0} lead to one note.
        QVERIFY(firstItem("D")->addChild(b, -1, unheard()));
        addNote(root, "E");
    }

private slots:
    void init()
    {
        workspace = std::make_unique<Workspace>();
        boxes = std::make_unique<ScriptedPrompt>();
        buildTree();
    }

    void cleanup()
    {
        // The model goes first because it was built on root and must not outlive it. The workspace
        // goes last, as it was there before any note was made.
        model.reset();
        delete root;
        root = nullptr;
        boxes.reset();
        workspace.reset();
    }

    void columnsFollowTheSwitches_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::addColumn<bool>("elapsed");
        QTest::addColumn<QStringList>("headers");
        // Values of Qt::ItemFlags per column. 0x3d is selectable, drag, drop, checkable and
        // enabled (1+4+8+16+32), without editable (2). 0x33 is selectable, editable, checkable and
        // enabled (1+2+16+32). 0x21 is just selectable and enabled (1+32).
        QTest::addColumn<QList<int>>("flags");
        // A title changes only as the first line of the note's text: the title cell opens no
        // editor whose text would be thrown away. A row is dragged and dropped on by its title.
        QTest::newRow("title only") << false << false << QStringList{"root"} << QList<int>{0x3d};
        QTest::newRow("planned") << true << false << QStringList{"root", "Planned"}
                                 << QList<int>{0x3d, 0x33};
        // With the planned column off, elapsed moves up to column 1, so a column number has no
        // fixed meaning; it depends on the switches.
        QTest::newRow("elapsed") << false << true << QStringList{"root", "Elapsed"}
                                 << QList<int>{0x3d, 0x21};
        QTest::newRow("both") << true << true << QStringList{"root", "Planned", "Elapsed"}
                              << QList<int>{0x3d, 0x33, 0x21};
    }

    void columnsFollowTheSwitches()
    {
        QFETCH(bool, planned);
        QFETCH(bool, elapsed);
        QFETCH(QStringList, headers);
        QFETCH(QList<int>, flags);
        model->setColumnsShown(planned, elapsed);

        QCOMPARE(model->columnCount(), headers.size());
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, headers);
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
        // One past the last column, where a switched-off column must leave no header behind.
        QVERIFY(!model->headerData(headers.size(), Qt::Horizontal).isValid());

        const QModelIndex a = indexAt(*model, {0});
        QList<int> shownFlags;
        for (int c = 0; c < model->columnCount(); ++c)
            shownFlags << int(model->flags(a.siblingAtColumn(c)));
        QCOMPARE(shownFlags, flags);
        // The invalid index stands for the empty area of a view: a drop there is taken, but
        // nothing can be selected or dragged.
        QCOMPARE(model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    }

    void dataDrawsTheNoteState()
    {
        model->setColumnsShown(true, true);
        const QModelIndex a = indexAt(*model, {0});
        const QModelIndex cloneB = indexAt(*model, {1, 0});

        QCOMPARE(cloneB.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 24, 24, 24));
        // The tint marks every place of a note that has more than one, the first as well as the
        // later one. A has a single place and stays plain.
        QCOMPARE(indexAt(*model, {0, 0}).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0, 24, 24, 24));
        QVERIFY(!a.data(Qt::BackgroundRole).isValid());

        TaskData* note = model->taskFromIndex(a)->data;
        // The note is changed behind the model's back. The indexes stay usable since no row moves,
        // and data() has to read the note afresh on each call.
        note->changed = true;
        note->setFlag(TaskData::DoneFlag, true);
        const QFont font = a.data(Qt::FontRole).value<QFont>();
        QVERIFY(font.strikeOut());
        QCOMPARE(font.weight(), QFont::Bold);
        // Strike-out and bold belong to the title; the planned column keeps the view's own font.
        QVERIFY(!a.siblingAtColumn(1).data(Qt::FontRole).isValid());
        QCOMPARE(a.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // This box shows the counted flag, not the done flag: unticking it in
        // countedBoxRepaintsEverySumAbove clears CountedFlag.
        QCOMPARE(a.siblingAtColumn(1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!a.siblingAtColumn(2).data(Qt::CheckStateRole).isValid());
        QVERIFY(!a.data(Qt::EditRole).isValid());

        // Plain assignment drops the other flags. CountedFlag is still set, yet the planned column
        // loses its box as well.
        note->flags = TaskData::CountedFlag; // a note, not a task: no check boxes
        QVERIFY(!a.data(Qt::CheckStateRole).isValid());
        QVERIFY(!a.siblingAtColumn(1).data(Qt::CheckStateRole).isValid());
        QCOMPARE(a.data().toString(), QString("A"));
        QVERIFY(!model->data(QModelIndex()).isValid());
    }

    void tintGoesWithTheLastClone()
    {
        QVERIFY(indexAt(*model, {0, 0}).data(Qt::BackgroundRole).isValid());
        // Takes B away from D, which leaves the place under A as the only one. That row was not
        // touched itself, but its tint must go.
        model->removeTask(indexAt(*model, {1, 0}));
        QVERIFY(!indexAt(*model, {0, 0}).data(Qt::BackgroundRole).isValid());
    }

    void setDataStoresEdits()
    {
        model->setColumnsShown(true, true);
        const QModelIndex a = indexAt(*model, {0});
        TaskData* note = model->taskFromIndex(a)->data;
        QSignalSpy changed(model.get(), &TaskModel::dataChanged);

        QVERIFY(model->setData(a.siblingAtColumn(1), "90"));
        QCOMPARE(note->time, 90.0);
        // A is a top-level row with one place, so no sum above it needs repainting and a single
        // signal is enough.
        QCOMPARE(changed.count(), 1);
        // Text that is no number is refused and the earlier 90 survives, so clearing the cell does
        // not reset the value.
        QVERIFY(!model->setData(a.siblingAtColumn(1), ""));
        QCOMPARE(note->time, 90.0);
        // The title cell takes no edit, in line with its missing editable flag.
        model->setData(a, "renamed");
        QCOMPARE(note->name, QString("A"));
        // Too large for a 32-bit int, whose limit is 2147483647. The cost must read 0 and not some
        // wrapped-around number.
        model->setData(a.siblingAtColumn(2), "99999999999");
        QCOMPARE(note->cost, 0);
        model->setData(a.siblingAtColumn(2), "12");
        QCOMPARE(note->cost, 12);

        changed.clear();
        QVERIFY(model->setData(a, Qt::Checked, Qt::CheckStateRole));
        QVERIFY(note->hasFlag(TaskData::DoneFlag));
        QVERIFY(model->setData(a, Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!note->hasFlag(TaskData::DoneFlag));
        // Both ticks of the done box store the flag without any dataChanged from the model.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!model->setData(a.siblingAtColumn(2), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!model->setData(a, 1, Qt::ToolTipRole));
        QVERIFY(!model->setData(QModelIndex(), "1"));
    }

    // The planned sums above every place of the note change, so each of those rows is named.
    void countedBoxRepaintsEverySumAbove()
    {
        // Planned has to be shown, since its cells are the ones announced, and with this setting
        // it is column 1.
        model->setColumnsShown(true, false);
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QModelIndex c = indexAt(*model, {0, 0, 0});
        QSignalSpy changed(model.get(), &TaskModel::dataChanged);
        QVERIFY(model->setData(c.siblingAtColumn(1), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!model->taskFromIndex(c)->data->hasFlag(TaskData::CountedFlag));

        // A set, because a row may be announced more than once, and the order of the signals does
        // not matter.
        QSet<QString> rows;
        for (const auto& args : changed) {
            const auto index = args.at(0).value<QModelIndex>();
            QVERIFY(index.isValid());
            QCOMPARE(index.column(), 1);
            rows.insert(model->taskFromIndex(index)->id());
        }
        // The part after # numbers the places of a note. C and B have two each, and A and D sit
        // above one of them each. E has no C below it and must be missing.
        QCOMPARE(rows, (QSet<QString>{"C#0", "C#1", "B#0", "B#1", "A#0", "D#0"}));
    }

    void newItemsGetTheirTitlesAndFlags()
    {
        const QModelIndex task = model->insertNewTask(indexAt(*model, {2}), true);
        QCOMPARE(task, indexAt(*model, {3}));
        QCOMPARE(model->taskFromIndex(task)->data->name, QString("temp task"));
        QCOMPARE(model->taskFromIndex(task)->data->flags, quint8(0x05));
        // The id comes from the title with the blank replaced. The note made next gets the same
        // base although its title is "new note", and the "!" keeps the two apart.
        QCOMPARE(model->taskFromIndex(task)->data->id, QString("temp_task"));

        const QModelIndex note = model->insertNewSubTask(indexAt(*model, {0}), false);
        QCOMPARE(note, indexAt(*model, {0, 0}));
        QCOMPARE(model->taskFromIndex(note)->data->name, QString("new note"));
        QCOMPARE(model->taskFromIndex(note)->data->flags, quint8(0x04));
        QCOMPARE(model->taskFromIndex(note)->data->id, QString("temp_task!"));
        QCOMPARE(itemsById.value("temp_task!"), model->taskFromIndex(note)->data);

        // D becomes the first child of A, the row above it, and pushes the new note to row 1 and B
        // to row 2. The paths used further down count on this.
        const QModelIndex moved = model->moveTaskRight(indexAt(*model, {1}));
        QCOMPARE(model->taskFromIndex(moved)->data->name, QString("D"));
        QCOMPARE(moved, indexAt(*model, {0, 0}));
        // Row 0 has no row above it that could become its parent, so nothing moves and the index
        // returned is invalid.
        QVERIFY(!model->moveTaskRight(indexAt(*model, {0})).isValid());

        // The item made under the last place of the parent's note is returned.
        Task* linked = model->linkSubTask(indexAt(*model, {0, 2}), indexAt(*model, {1}));
        QVERIFY(linked);
        // E had the place E#0. B has two places, under A and under D, so the link makes E#1 and
        // E#2, and the second is handed back.
        QCOMPARE(linked->id(), QString("E#2"));
        QCOMPARE(linked->parent, model->taskFromIndex(indexAt(*model, {0, 0, 0})));
        QVERIFY(!model->linkSubTask(QModelIndex(), indexAt(*model, {2})));
        QVERIFY(!model->linkSubTask(indexAt(*model, {2}), QModelIndex()));
        QVERIFY(!model->removeRows(0, 0));
    }

    void structuralSlots_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");

        // Also the expected text for operations that must be refused or do nothing.
        const QString unchanged = "A\n  B\n    C\nD\n  B\n    C\nE\n";
        struct Case {
            const char* name;
            Operation operation;
            QString expected;
        };
        // Each expected text is the whole tree after the operation. With an invalid index,
        // inserting below adds a first top-level row, while inserting after does nothing.
        const QList<Case> cases = {
            {"insert after, inside a clone",
             [](TaskModel& m) {
                 m.insertNewTask(indexAt(m, {1, 0, 0}), true);
             },
             "A\n  B\n    C\n    temp task\nD\n  B\n    C\n    temp task\nE\n"},
            {"insert below a clone",
             [](TaskModel& m) {
                 m.insertNewSubTask(indexAt(m, {1, 0}), false);
             },
             "A\n  B\n    new note\n    C\nD\n  B\n    new note\n    C\nE\n"},
            {"insert below nothing", [](TaskModel& m) { m.insertNewSubTask({}, true); },
             "temp task\n" + unchanged},
            {"insert after nothing", [](TaskModel& m) { m.insertNewTask({}, true); }, unchanged},
            {"insert context", [](TaskModel& m) { m.insertContextTask(indexAt(m, {2})); },
             "A\n  temp task\n  B\n    C\nD\n  B\n    C\nE\n"},
            {"move first up", [](TaskModel& m) { m.moveTaskUp(indexAt(m, {0})); }, unchanged},
            {"move up", [](TaskModel& m) { m.moveTaskUp(indexAt(m, {2})); },
             "A\n  B\n    C\nE\nD\n  B\n    C\n"},
            {"move last down", [](TaskModel& m) { m.moveTaskDown(indexAt(m, {2})); }, unchanged},
            {"move down", [](TaskModel& m) { m.moveTaskDown(indexAt(m, {0})); },
             "D\n  B\n    C\nA\n  B\n    C\nE\n"},
            {"move top left", [](TaskModel& m) { m.moveTaskLeft(indexAt(m, {0})); }, unchanged},
            {"move one clone's child left",
             [](TaskModel& m) {
                 // Only this place of C moves out to A; the B under D keeps its C. Removing C, in
                 // a case further down, takes it from both.
                 m.moveTaskLeft(indexAt(m, {0, 0, 0}));
             },
             "A\n  B\n  C\nD\n  B\n    C\nE\n"},
            {"move first right", [](TaskModel& m) { m.moveTaskRight(indexAt(m, {0})); }, unchanged},
            {"move right", [](TaskModel& m) { m.moveTaskRight(indexAt(m, {1})); },
             "A\n  D\n    B\n      C\n  B\n    C\nE\n"},
            {"move nothing",
             [](TaskModel& m) {
                 m.moveTaskUp({});
                 m.moveTaskDown({});
                 m.moveTaskLeft({});
                 m.moveTaskRight({});
             },
             unchanged},
            {"remove one clone",
             [](TaskModel& m) {
                 // B loses its place under D alone, because D is not cloned; compare
                 // onCtrlDeleteKey in the last case, which removes B from A as well.
                 m.removeTask(indexAt(m, {1, 0}));
             },
             "A\n  B\n    C\nD\nE\n"},
            {"remove below a cloned parent",
             [](TaskModel& m) {
                 m.removeTask(indexAt(m, {0, 0, 0}));
             },
             "A\n  B\nD\n  B\nE\n"},
            {"remove nothing", [](TaskModel& m) { m.removeTask({}); }, unchanged},
            {"link into a cloned parent",
             [](TaskModel& m) {
                 QVERIFY(m.linkSubTask(indexAt(m, {0, 0}), indexAt(m, {2})));
             },
             "A\n  B\n    C\n    E\nD\n  B\n    C\n    E\nE\n"},
            {"link a subtree",
             [](TaskModel& m) { QVERIFY(m.linkSubTask(indexAt(m, {2}), indexAt(m, {0}))); },
             "A\n  B\n    C\nD\n  B\n    C\nE\n  A\n    B\n      C\n"},
            {"link below itself",
             [](TaskModel& m) {
                 // A linked below its own descendant C would make the tree endless, so the link is
                 // refused.
                 QVERIFY(!m.linkSubTask(indexAt(m, {0, 0, 0}), indexAt(m, {0})));
             },
             unchanged},
            {"link twice into one parent",
             [](TaskModel& m) {
                 // B already has a place directly under A, and a parent holds a note only once.
                 QVERIFY(!m.linkSubTask(indexAt(m, {0}), indexAt(m, {1, 0})));
             },
             unchanged},
            {"delete every place of a note",
             [](TaskModel& m) {
                 m.onCtrlDeleteKey(indexAt(m, {1, 0}));
             },
             "A\nD\nE\n"},
        };
        // Every case runs once per search. The expected text stays the same, as a search narrows
        // what the proxy shows and not the tree.
        for (const QString search : {"", "c", "#d"})
            for (const Case& c : cases)
                QTest::addRow("%s, search '%s'", c.name, qPrintable(search))
                    << c.operation << search << c.expected;
    }

    // Every row that changes, in every place of a cloned note, is announced: the model tester
    // checks the model and the proxy, and the proxy must still show what the tree holds.
    void structuralSlots()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, search);
        QFETCH(QString, expected);
        model->setColumnsShown(true, true);

        ProxyModel proxy;
        proxy.taskModel = model.get();
        proxy.setSourceModel(model.get());
        const auto fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;
        // Both testers are attached before the search and the operation, so they follow every
        // signal. Being locals, they and the proxy are destroyed before cleanup drops the model.
        QAbstractItemModelTester modelTester(model.get(), fatal);
        QAbstractItemModelTester proxyTester(&proxy, fatal);
        if (!search.isEmpty()) {
            model->searchEngine().search(root, search);
            // The search works on the tree, so the proxy has to be told to filter again.
            proxy.invalidate();
        }
        // Checked before the operation too, so that a later mismatch can be laid to the operation.
        QCOMPARE(proxyOutline(proxy), outline(root, true));

        // Unlike a plain index, this one is kept up to date by the model's row signals. In "move
        // up" E goes from row 2 to row 1; if the index is still valid afterwards, it must lead to
        // the same Task.
        const QPersistentModelIndex e = indexAt(*model, {2});
        Task* eItem = model->taskFromIndex(e);
        operation(*model);

        QCOMPARE(outline(root), expected);
        QCOMPARE(proxyOutline(proxy), outline(root, true));
        if (e.isValid())
            QCOMPARE(model->taskFromIndex(e), eItem);
        // The model asks nothing, in the middle of a change least of all.
        QVERIFY(boxes->shown.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestTaskModel)
#include "tst_taskmodel.moc"
