#include "busy.h"
#include "quitsignal.h"

#include <QTest>
#include <QWidget>

#include <csignal>

// SIGTERM closes the window as the user would, but never in the middle of a command or a box.
class TestQuitSignal : public QObject
{
    Q_OBJECT
private slots:
    void closesOnceIdle();
};

void TestQuitSignal::closesOnceIdle()
{
#ifdef Q_OS_UNIX
    QWidget window;
    window.show();
    closeOnQuitSignal(&window);

    busy::raise();
    std::raise(SIGTERM);
    QTest::qWait(500);
    QVERIFY(window.isVisible());

    busy::lower();
    QTRY_VERIFY(!window.isVisible());
#else
    QSKIP("no termination signals on this system");
#endif
}

QTEST_MAIN(TestQuitSignal)
#include "tst_quitsignal.moc"
