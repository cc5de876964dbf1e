#include "windowfixture.h"

#include <QTest>

class TestItemView : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestItemView)
#include "tst_itemview.moc"
