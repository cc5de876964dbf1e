/*
 * Checks the function that adds up the amounts written in square brackets in a text. Each row
 * gives a text and the total expected of it, compared as a string with three decimals.
 */
#include "amounts.h"

#include <QTest>

class TestAmounts : public QObject
{
    Q_OBJECT
private slots:
    void sum_data();
    void sum();
};

void TestAmounts::sum_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("total");

    // 12 - 2.5 + 1000 = 1009.5: the comma is a decimal mark here, and the blank in "1 000$" groups
    // digits.
    QTest::newRow("signs, comma, blanks, currency") << "milk [12]\nbread [-2,5]\nrent [1 000$]"
                                                    << "1009.500";
    QTest::newRow("both separators is no number") << QString::fromUtf8("[1.200,50₽]") << "0.000";
    QTest::newRow("blank and full stop alone") << "[ ] [.]"
                                               << "0.000";
    QTest::newRow("plus sign; per cent is no amount") << "[+7] [7 %]"
                                                      << "7.000";
    QTest::newRow("earlier totals not counted") << "[=10.000]\n[5]\n[=15.000]"
                                                << "5.000";
    QTest::newRow("single precision") << "[0.1]\n[0.2]"
                                      << "0.300";
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it rounds to 16777216.
    QTest::newRow("beyond float's integers") << "[16777217]"
                                             << "16777216.000";
    QTest::newRow("joiner after a blank removed")
        << QString::fromUtf8("[1 \u200D000]") << "1000.000";
    QTest::newRow("exponent is no amount") << "[1e5] [2]"
                                           << "2.000";
    QTest::newRow("no amounts") << "[x] [] text"
                                << "0.000";
}

void TestAmounts::sum()
{
    QFETCH(QString, text);
    QFETCH(QString, total);
    // Fixed to three decimals, so a float's rounding error further down does not show.
    QCOMPARE(QString::number(amountSum(text), 'f', 3), total);
}

QTEST_GUILESS_MAIN(TestAmounts)
#include "tst_amounts.moc"
