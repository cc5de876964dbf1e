#include "windowfixture.h"

#include <QTest>

class TestSaving : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"
