#include <QtTest>
class TestCustomerImport : public QObject { Q_OBJECT };
QTEST_MAIN(TestCustomerImport)
#include "tst_customerimport.moc"
