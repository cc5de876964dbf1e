#include "mainwindow.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAction>
#include <QTableWidget>
#include <QTest>

// The window as a desktop shows it: the keys listed from its actions.

namespace
{

const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"A\" id=\"A\" flags=\"5\" text=\"A\"/>\n"
                            "    <task name=\"B\" id=\"B\" flags=\"7\" text=\"B\">\n"
                            "        <link with=\"A\"/>\n"
                            "    </task>\n"
                            "</task>\n";

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void keysListEveryShortcut();
};

void TestDesktop::keysListEveryShortcut()
{
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    // A key given after the window was built shows too: the list comes from the actions.
    auto* late = new QAction("Late && last", &window);
    late->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    ws.action("keysAction")->trigger();
    auto* table = window.findChild<QTableWidget*>("keysTable");
    QVERIFY(table);
    QVERIFY(table->isVisible());
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + " = " + table->item(row, 1)->text();
    const QStringList expected{
        "Late & last = Ctrl+Alt+K", "Keys = F1",         "Find = Ctrl+F",     "Rename = F2",
        "Clear the search = Esc",   "New note = Ctrl+N", "Сохранить = Ctrl+S"};
    for (const QString& row : expected)
        QVERIFY2(rows.contains(row), qPrintable(row + "\nnot in\n" + rows.join('\n')));
    QCOMPARE(rows.removeDuplicates(), 0);
    // Every action with keys, wherever it sits: in a menu, on the tool bar, on a widget.
    for (const QAction* action : window.findChildren<QAction*>()) {
        if (action->shortcuts().isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence& sequence : action->shortcuts())
            keys << sequence.toString(QKeySequence::NativeText);
        const QString row =
            QString(action->text()).replace("&&", "\x01").remove('&').replace("\x01", "&") + " = " +
            keys.join(", ");
        QVERIFY2(rows.contains(row), qPrintable(action->objectName() + ": " + row));
    }

    // Asked again, the window shows the keys once.
    ws.action("keysAction")->trigger();
    QTest::qWait(0);
    QCOMPARE(window.findChildren<QTableWidget*>("keysTable").size(), 1);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
