#include "mytreeview.h"
#include "proxymodel.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "treebuilder.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>

#include <memory>

Q_DECLARE_METATYPE(Task*)

class TestMyTreeView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Workspace> workspace;
    Task* root = nullptr;
    std::unique_ptr<TaskModel> model;
    std::unique_ptr<ProxyModel> proxy;
    std::unique_ptr<MyTreeView> view;

    QModelIndex shown(std::initializer_list<int> rows) const { return indexAt(*proxy, rows); }

    // The first cell of an opened level that the proxy does not give as the model has it, or
    // an empty text.
    QString cellsNotShown() const
    {
        const int columns = view->header()->count();
        if (columns != model->columnCount())
            return QString("the header has %1 columns").arg(columns);
        QList<QModelIndex> parents{QModelIndex()};
        while (!parents.isEmpty()) {
            const QModelIndex parent = parents.takeLast();
            for (int row = 0; row < proxy->rowCount(parent); ++row) {
                const QModelIndex title = proxy->index(row, 0, parent);
                const QModelIndex source = proxy->mapToSource(title);
                for (int column = 0; column <= columns; ++column) {
                    const QModelIndex cell = proxy->index(row, column, parent);
                    if (cell.isValid() != (column < columns) ||
                        cell.data() != source.siblingAtColumn(column).data())
                        return QString("%1, column %2").arg(title.data().toString()).arg(column);
                }
                if (view->isExpanded(title))
                    parents << title;
            }
        }
        return {};
    }

private slots:
    void initTestCase() { qRegisterMetaType<Task*>(); }

    // P1 (Top, Deep (Deeper)), P2 (S#1), P3 (S#1): two items share the id S#1.
    void init()
    {
        workspace = std::make_unique<Workspace>();
        root = new Task("root", 0, 0);
        addNote(root, "P1");
        addNote(root, "P2");
        addNote(root, "P3");
        TaskData* s = addNote(firstItem("P1"), "S");
        QVERIFY(firstItem("P2")->addChild(s, -1, unheard()));
        QVERIFY(firstItem("P1")->removeChildAt(0, unheard()));
        QVERIFY(firstItem("P3")->addChild(s, -1, unheard()));
        addNote(firstItem("P1"), "Deep");
        addNote(firstItem("Deep"), "Deeper");

        model = std::make_unique<TaskModel>(root);
        proxy = std::make_unique<ProxyModel>();
        proxy->taskModel = model.get();
        proxy->setSourceModel(model.get());
        view = std::make_unique<MyTreeView>();
        view->taskModel = model.get();
        view->setModel(proxy.get());
        view->show();
    }

    void cleanup()
    {
        view.reset();
        proxy.reset();
        model.reset();
        delete root;
        workspace.reset();
    }

    void firstCurrentLoadsLaterOnesSwitch()
    {
        QSignalSpy load(view.get(), &MyTreeView::loadEditor);
        QSignalSpy switched(view.get(), &MyTreeView::switchTask);
        QCOMPARE(view->currentTask(), nullptr);

        view->setCurrentIndex(shown({1}));
        QCOMPARE(load.count(), 1);
        QCOMPARE(load.at(0).at(0).value<Task*>(), firstItem("P2"));
        QCOMPARE(view->currentTask(), firstItem("P2"));

        view->setCurrentIndex(shown({1, 0}));
        QCOMPARE(switched.count(), 1);
        QCOMPARE(switched.at(0).at(0).value<Task*>(), firstItem("P2")->child(0));
        QCOMPARE(switched.at(0).at(1).value<Task*>(), firstItem("P2"));
        QCOMPARE(view->currentTask()->id(), QString("S#1"));
        // The document takes the current item when it stores the settings; the view writes none.
        QVERIFY(settings.start_id.isEmpty());
        QCOMPARE(load.count(), 1);
    }

    void keys_data()
    {
        QTest::addColumn<QList<int>>("current");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("emitted");
        const QList<int> top{0};
        const QList<int> second{0, 0};
        const QList<int> none;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("delete, second level") << second << int(Qt::Key_Delete) << 0 << "delete";
        QTest::newRow("ctrl+delete acts as delete")
            << second << int(Qt::Key_Delete) << ctrl << "delete";
        QTest::newRow("shift+delete acts as delete")
            << second << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "delete";
        // A top-level note goes with Delete too, as it does with the remove button.
        QTest::newRow("delete, top level") << top << int(Qt::Key_Delete) << 0 << "delete";
        QTest::newRow("delete, nothing current") << none << int(Qt::Key_Delete) << 0 << "";
        QTest::newRow("ctrl+c") << second << int(Qt::Key_C) << ctrl << "copy";
        QTest::newRow("ctrl+shift+c")
            << second << int(Qt::Key_C) << (ctrl | int(Qt::ShiftModifier)) << "copy";
        QTest::newRow("plain c") << second << int(Qt::Key_C) << 0 << "";
        QTest::newRow("ctrl+c, top level") << top << int(Qt::Key_C) << ctrl << "";
        QTest::newRow("ctrl+l") << second << int(Qt::Key_L) << ctrl << "link";
        QTest::newRow("insert, top level") << top << int(Qt::Key_Insert) << 0 << "insert";
        QTest::newRow("insert, nothing current") << none << int(Qt::Key_Insert) << 0 << "insert";
        QTest::newRow("alt+insert") << second << int(Qt::Key_Insert) << alt << "insertAlt";
        QTest::newRow("alt+insert, nothing current")
            << none << int(Qt::Key_Insert) << alt << "insertAlt";
    }

    void keys()
    {
        QFETCH(QList<int>, current);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, emitted);
        QModelIndex index;
        for (int row : current)
            index = proxy->index(row, 0, index);
        if (index.isValid())
            view->setCurrentIndex(index);

        QSignalSpy del(view.get(), &MyTreeView::deleteKeyEvent);
        QSignalSpy ins(view.get(), &MyTreeView::insertKeyEvent);
        QSignalSpy insAlt(view.get(), &MyTreeView::insertAltKeyEvent);
        QSignalSpy copy(view.get(), &MyTreeView::copyKeyEvent);
        QSignalSpy link(view.get(), &MyTreeView::linkKeyEvent);
        QTest::keyClick(view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QStringList seen;
        for (auto [name, spy] : {std::pair{"delete", &del},
                                 {"insert", &ins},
                                 {"insertAlt", &insAlt},
                                 {"copy", &copy},
                                 {"link", &link}}) {
            if (spy->count()) {
                seen << name;
                QCOMPARE(spy->at(0).at(0).value<QModelIndex>(), index);
            }
        }
        QCOMPARE(seen.join(","), emitted);
    }

    // The view's own meaning of the key stays: the title goes to the clipboard.
    void ctrlCAlsoCopiesTheTitle()
    {
        view->setCurrentIndex(shown({1, 0}));
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("S"));
    }

    void focus2OpensTheBranchesAbove()
    {
        QVERIFY(!view->isExpanded(shown({0})));
        view->focus2("Deeper#0");
        const QModelIndex deeper = shown({0, 0, 0});
        QCOMPARE(view->currentIndex(), deeper);
        QVERIFY(view->isExpanded(shown({0})));
        QVERIFY(view->isExpanded(shown({0, 0})));
        QCOMPARE(view->currentTask()->id(), QString("Deeper#0"));

        view->focus2("S#1"); // shared by two items: the upper one wins
        QCOMPARE(view->currentTask(), firstItem("P2")->child(0));
        QVERIFY(!view->isExpanded(shown({1, 0})));
    }

    void focus2LeavesTheCurrentRowForMissingOrHiddenItems()
    {
        view->setCurrentIndex(shown({2}));
        view->focus2("nothing#0");
        QCOMPARE(view->currentTask(), firstItem("P3"));

        root->search("#deep");
        proxy->invalidate();
        view->focus2("S#1");
        QVERIFY(view->currentTask() != firstItem("P2")->child(0));
        view->focus2("Deep#0");
        QCOMPARE(view->currentTask(), firstItem("Deep"));
    }

    // The time columns come and go as columns the model announces: the model and the proxy
    // stay sound, and the header and every opened level follow without an invalidated proxy.
    void timeColumnsFollowTheModel()
    {
        QAbstractItemModelTester modelTester(model.get(),
                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester proxyTester(proxy.get(),
                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->expandAll();
        const QModelIndex deep = shown({0, 0});
        QCOMPARE(deep.data().toString(), QString("Deep"));

        struct Step {
            bool planned;
            bool elapsed;
            QStringList headers;
        };
        const QList<Step> steps{
            {true, false, {"Planned"}},           {true, true, {"Planned", "Elapsed"}},
            {false, true, {"Elapsed"}},           {false, false, {}},
            {true, true, {"Planned", "Elapsed"}}, {false, false, {}}};
        for (const Step& step : steps) {
            model->setColumnsShown(step.planned, step.elapsed);
            const int columns = 1 + int(step.headers.size());
            QCOMPARE(view->header()->count(), columns);
            QStringList headers;
            for (int section = 1; section < columns; ++section)
                headers << proxy->headerData(section, Qt::Horizontal).toString();
            QCOMPARE(headers, step.headers);
            // Below the top level too: the last column of Deeper is there, and no further one.
            QCOMPARE(proxy->columnCount(deep), columns);
            const QModelIndex last = proxy->index(0, columns - 1, deep);
            QVERIFY(last.isValid());
            QCOMPARE(proxy->mapToSource(last).column(), columns - 1);
            QVERIFY(!proxy->index(0, columns, deep).isValid());
        }
    }

    // However often the time columns came and went, every row the view shows holds the model's
    // text in each of the header's columns: on the opened levels, under a row that was a leaf
    // then, and on a branch opened only afterwards.
    void everyShownRowHasEveryColumn()
    {
        view->expand(shown({0}));
        view->expand(shown({1}));
        // The proxy maps the level of the current row again while it lets go of the others.
        view->setCurrentIndex(shown({1, 0}));
        for (const bool on : {true, false, true}) {
            // A search lets go of every level the proxy mapped, and the opened ones are mapped
            // again at once.
            proxy->invalidate();
            // A leaf the proxy has looked into, as a view asking for its rows makes it do.
            QCOMPARE(proxy->rowCount(shown({1, 0})), 0);
            model->setColumnsShown(on, on, &proxy->levelsMapped());
            QCOMPARE(cellsNotShown(), QString());
        }
        // A new row under each item of S, the shown one and the one under closed P3.
        const QModelIndex leaf = shown({1, 0});
        const QModelIndex s = proxy->mapToSource(leaf);
        QVERIFY(model->insertNewSubTask(s, true).isValid());
        view->expand(leaf);
        view->expand(shown({2}));
        view->expand(shown({2, 0}));
        QCOMPARE(proxy->rowCount(shown({2, 0})), 1);
        QCOMPARE(cellsNotShown(), QString());
        // Deep kept its branch closed through every switch.
        view->expand(shown({0, 0}));
        model->setColumnsShown(false, true, &proxy->levelsMapped());
        QCOMPARE(cellsNotShown(), QString());
    }

    void columnSlotsResize()
    {
        model->setColumnsShown(true, true);
        view->header()->setStretchLastSection(false);
        view->setColumnWidth(0, 3);
        view->onExpanded(shown({0}));
        // Fitted once the expanding is over, on the next turn of the event loop.
        QTRY_VERIFY(view->columnWidth(0) > 3);
        view->setColumnWidth(2, 3);
        const int narrow = view->columnWidth(2);
        view->onTreeDoubleClicked(QModelIndex());
        QCOMPARE(view->columnWidth(2), narrow);
        view->onTreeDoubleClicked(shown({0}));
        QVERIFY(view->columnWidth(2) > narrow);
    }

    // A title column widened by dragging its edge keeps its width when a branch opens; one
    // that the program set is fitted again.
    void titleWidthByHandStands()
    {
        model->setColumnsShown(true, false);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->fitTitleColumn();
        QHeaderView* header = view->header();
        QVERIFY(!view->titleWidthByHand());

        const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        const int y = header->height() / 2;
        const int wide = header->sectionSize(0) + 40;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, {edge, y});
        QTest::mouseMove(header->viewport(), {edge + 40, y});
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {edge + 40, y});
        QCOMPARE(header->sectionSize(0), wide);
        QVERIFY(view->titleWidthByHand());

        view->expand(shown({0}));
        QCoreApplication::processEvents();
        QCOMPARE(view->columnWidth(0), wide);
        view->fitTitleColumn();
        QCOMPARE(view->columnWidth(0), wide);
    }
};

QTEST_MAIN(TestMyTreeView)
#include "tst_mytreeview.moc"
