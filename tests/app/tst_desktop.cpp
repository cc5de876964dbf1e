#include "mainwindow.h"
#include "taskmodel.h"
#include "testsupport.h"
#include "toolicons.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

// The window as a desktop shows it: the keys listed from its actions, and its tool bar and
// tree readable on a light and on a dark palette.

namespace
{

// A note that stands in two places, so that its rows carry the clones' tint, and one marked
// done as a task.
const QByteArray database = "<task name=\"root\">\n"
                            "    <task name=\"A\" id=\"A\" flags=\"5\" text=\"A\"/>\n"
                            "    <task name=\"B\" id=\"B\" flags=\"7\" text=\"B\">\n"
                            "        <link with=\"A\"/>\n"
                            "    </task>\n"
                            "</task>\n";

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xee, 0xee, 0xee);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Link, QColor(0x5e, 0xb4, 0xff));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

// Differs enough from the background to be seen: by a third of the range in one channel.
bool standsOut(QRgb pixel, const QColor& background)
{
    return qAbs(qRed(pixel) - background.red()) >= 80 ||
           qAbs(qGreen(pixel) - background.green()) >= 80 ||
           qAbs(qBlue(pixel) - background.blue()) >= 80;
}

QColor over(const QColor& tint, const QColor& base)
{
    const qreal a = tint.alphaF();
    return QColor::fromRgbF(tint.redF() * a + base.redF() * (1 - a),
                            tint.greenF() * a + base.greenF() * (1 - a),
                            tint.blueF() * a + base.blueF() * (1 - a));
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void keysListEveryShortcut();
    void readableOnThePalette_data();
    void readableOnThePalette();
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

void TestDesktop::readableOnThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("light") << QApplication::style()->standardPalette() << "palette-light.png";
    QTest::newRow("dark") << darkPalette() << "palette-dark.png";
}

// The window is built on the light palette and the desktop then changes it, as a switch of the
// desktop's theme does.
void TestDesktop::readableOnThePalette()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, screenshot);
    WindowWorkspace ws;
    ScriptedPrompt prompt;
    MainWindow& window = ws.start(database);
    QApplication::setPalette(palette);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor background = window.palette().color(QPalette::Window);
    QCOMPARE(background, palette.color(QPalette::Window));

    // A good part of what each tool bar icon draws stands out from the tool bar: its outline
    // at least, where the paper inside may be close to the bar's colour.
    for (QAction* action : window.findChild<QToolBar*>()->actions()) {
        if (action->icon().isNull())
            continue; // the search field
        const QImage image = action->icon().pixmap(QSize(32, 32)).toImage();
        int painted = 0;
        int seen = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 128)
                    continue;
                ++painted;
                seen += standsOut(pixel, background) ? 1 : 0;
            }
        }
        QVERIFY2(painted > 0 && seen * 3 >= painted,
                 qPrintable(QString("%1: %2 of %3 pixels stand out")
                                .arg(action->objectName())
                                .arg(seen)
                                .arg(painted)));
    }

    // The clones' tint shows on the base, and the text on the tint.
    const QModelIndex clone = window.taskModel()->index(0, 0);
    const QColor base = palette.color(QPalette::Base);
    const QColor tinted =
        over(window.taskModel()->data(clone, Qt::BackgroundRole).value<QColor>(), base);
    QVERIFY2(qAbs(tinted.lightness() - base.lightness()) >= 10,
             qPrintable(tinted.name() + " on " + base.name()));
    QVERIFY(qAbs(tinted.lightness() - palette.color(QPalette::Text).lightness()) >= 128);

    // To look at: build/default/tests/palette-*.png.
    QVERIFY(window.grab().save(KBK_SCREENSHOT_DIR "/" + screenshot));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
