#include "windowfixture.h"

#include <QTest>

class TestTreeCommands : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestTreeCommands)
#include "tst_treecommands.moc"
