#include "windowfixture.h"

#include <QTest>

class TestSync : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
