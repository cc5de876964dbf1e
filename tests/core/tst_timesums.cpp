/*
 * Checks the functions that turn time marks in a note's text, and planned values on tasks, into
 * seconds and display text. Most inputs are rows of a data table that a slot of the same name
 * feeds to the function. Where an unfinished period would run up to the present, the tests pass a
 * fixed time instead, so results do not depend on the clock. A workspace exists around each test,
 * and trees built inside a test are local, so they are gone before cleanup drops it.
 */
#include "testsupport.h"
#include "timesums.h"
#include "treebuilder.h"

#include <memory>

class TestTimeSums : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Workspace> workspace;

private slots:
    void init() { workspace = std::make_unique<Workspace>(); }
    void cleanup() { workspace.reset(); }

    void durationText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        // 3725 is 1 * 3600 + 2 * 60 + 5: minutes and seconds are padded to two digits, hours are
        // not.
        QTest::newRow("padded") << qint64(3725) << "1:02:05";
        // Hours run on past 24 instead of turning into days.
        QTest::newRow("hours unpadded") << qint64(36 * 3600 + 59) << "36:00:59";
    }

    void durationText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The leading :: is needed, as the slot of the same name would otherwise hide the free
        // function. The same goes for the other slots below.
        QCOMPARE(::durationText(seconds), text);
    }

    void elapsedTotal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("total");
        QTest::newRow("no marks") << "just words" << 0;
        // One hour, 30 minutes and 30 seconds make 5430. The "~1:30:30" after the marks is not
        // added on top.
        QTest::newRow("one period")
            << "[start=2026.03.07 10:00:00 сб]  [stop =2026.03.07 11:30:30 сб]  ~1:30:30\n"
            << 5430;
        QTest::newRow("two periods")
            << "[start=2026.03.07 09:00:00 сб] [stop =2026.03.07 10:00:00 сб]\n"
               "[start=2026.03.07 11:00:00 сб] [stop=2026.03.07 11:30:00 сб]"
            << 5400;
        QTest::newRow("blanks before =")
            << "[start=2026.03.07 10:00:00 сб] [stop    =2026.03.07 10:00:10 сб]" << 10;
        QTest::newRow("time marks ignored")
            << "[time =2026.03.07 08:00:00 сб] [start=2026.03.07 10:00:00 сб]"
               "[stop =2026.03.07 10:01:00 сб]"
            << 60;
        // A second start replaces the first: counted from 10:00:00 the period is 30 seconds, from
        // 09:00:00 it would be 3630.
        QTest::newRow("later of two starts counts")
            << "[start=2026.03.07 09:00:00 сб][start=2026.03.07 10:00:00 сб]"
               "[stop =2026.03.07 10:00:30 сб]"
            << 30;
        QTest::newRow("malformed date adds nothing")
            << "[start=2026.13.40 10:00:00 сб] [stop =2026.03.07 10:00:30 сб]" << 0;
        QTest::newRow("malformed time adds nothing")
            << "[start=2026.03.07 25:00:00 сб] [stop =2026.03.07 10:00:30 сб]" << 0;
        // The difference is kept as it is, so a total can be negative.
        QTest::newRow("stop before start")
            << "[start=2026.03.07 10:00:30 сб] [stop =2026.03.07 10:00:00 сб]" << -30;
        QTest::newRow("open start counts up to now") << "[start=2026.03.07 10:00:00 сб]" << 7200;
        // The open start alone would give 7200 up to noon, but here the numbers of starts and
        // stops are equal.
        QTest::newRow("stray stop keeps an open start from counting")
            << "[stop =2026.03.07 09:00:00 сб] [start=2026.03.07 10:00:00 сб]" << 0;
        // A broken mark ends the scan, but the 5 seconds found before it still count.
        QTest::newRow("scan ends at a start without =")
            << "[start=2026.03.07 10:00:00 сб][stop =2026.03.07 10:00:05 сб][start 2026" << 5;
        QTest::newRow("scan ends at a mark without ]")
            << "[start=2026.03.07 10:00:00 сб][stop =2026.03.07 10:00:05 сб][stop =2026.03.07" << 5;
    }

    void elapsedTotal()
    {
        QFETCH(QString, text);
        QFETCH(int, total);
        // Noon on the day of the marks; the open start at 10:00:00 thus yields two hours, or 7200
        // seconds.
        const QDateTime now(QDate(2026, 3, 7), QTime(12, 0));
        QCOMPARE(::elapsedTotal(text, now), total);
    }

    void lastPeriod_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("period");
        QTest::newRow("none") << "" << 0;
        QTest::newRow("last of two")
            << "[start=2026.03.07 09:00:00 сб] [stop =2026.03.07 10:00:00 сб]\n"
               "[start=2026.03.07 11:00:00 сб] [stop =2026.03.07 11:30:00 сб]"
            << 1800;
        // The latest start has no stop, so the result is 0: neither the finished hour before it
        // nor the time up to now is used.
        QTest::newRow("open start")
            << "[start=2026.03.07 09:00:00 сб] [stop =2026.03.07 10:00:00 сб]"
               "[start=2026.03.07 11:00:00 сб]"
            << 0;
        QTest::newRow("stop without start") << "[stop =2026.03.07 10:00:00 сб]" << 0;
        QTest::newRow("blanks before =")
            << "[start=2026.03.07 10:00:00 сб] [stop    =2026.03.07 10:00:10 сб]" << 10;
    }

    void lastPeriod()
    {
        QFETCH(QString, text);
        QFETCH(int, period);
        QCOMPARE(::lastPeriod(text), period);
    }

    void elapsedTextIsEmptyForNothing()
    {
        Task root("root", 0, 0);
        TaskData* note = addNote(&root, "n", "no marks");
        // Nothing elapsed gives no text at all, where durationText would write "0:00:00".
        QCOMPARE(elapsedText(note->items.first()), QString());
        note->text = "[start=2026.03.07 10:00:00 сб]";
        // From 10:00:00 to 11:00:01 is 3601 seconds.
        QCOMPARE(elapsedText(note->items.first(), QDateTime(QDate(2026, 3, 7), QTime(11, 0, 1))),
                 QString("1:00:01"));
    }

    void plannedText_data()
    {
        QTest::addColumn<double>("taskValue");
        QTest::addColumn<quint8>("taskFlags");
        QTest::addColumn<QString>("taskText");
        QTest::addColumn<QString>("subText");
        // The text holds the task's own value, then in brackets the sum with its subtasks: 90 + 30
        // = 120 minutes, or 2:00. Values under an hour are bare minutes.
        QTest::newRow("sum of counted open tasks") << 90.0 << quint8(0x05) << "1:30 (2:00)"
                                                   << "30 (30)";
        // Flags 0x07 add the done bit to 0x05. The sum drops to 0, so the open subtask is left out
        // too, though its own text still shows 30.
        QTest::newRow("done task shows its own value only") << 90.0 << quint8(0x07) << "1:30 (0)"
                                                            << "30 (30)";
        // Flags 0x01 lack the counted bit of 0x05, and the subtask's 30 is not reached either.
        QTest::newRow("not counted stops the descent") << 90.0 << quint8(0x01) << "1:30 (0)"
                                                       << "30 (30)";
        QTest::newRow("minutes in two digits") << 35.0 << quint8(0x05) << "35 (1:05)"
                                               << "30 (30)";
        // 29.9 + 30 is 59.9, shown as 59: the fraction is cut off, so the text does not jump to
        // 1:00 early.
        QTest::newRow("59.9 truncates") << 29.9 << quint8(0x05) << "29 (59)"
                                        << "30 (30)";
        QTest::newRow("60 is 1:00") << 30.0 << quint8(0x05) << "30 (1:00)"
                                    << "30 (30)";
    }

    // A task with one subtask of 30.
    void plannedText()
    {
        QFETCH(double, taskValue);
        QFETCH(quint8, taskFlags);
        QFETCH(QString, taskText);
        QFETCH(QString, subText);
        Task root("root", 0, 0);
        TaskData* task = addNote(&root, "task", {}, taskFlags);
        task->time = taskValue;
        TaskData* sub = addNote(task->items.first(), "sub");
        sub->time = 30;

        QCOMPARE(::plannedText(task->items.first()), taskText);
        QCOMPARE(::plannedText(sub->items.first()), subText);
    }

    void plannedCountsAClonedNoteOnce()
    {
        Task root("root", 0, 0);
        TaskData* task = addNote(&root, "task");
        TaskData* a = addNote(task->items.first(), "a");
        TaskData* sub = addNote(task->items.first(), "sub");
        sub->time = 30;
        // sub now sits under task directly and again under a. Its 30 must enter the sum once,
        // giving 30 and not 60.
        QVERIFY(a->items.first()->addChild(sub, -1, unheard()));
        QCOMPARE(::plannedText(task->items.first()), QString("0 (30)"));
    }
};

QTEST_MAIN(TestTimeSums)
#include "tst_timesums.moc"
