#include "support/fakeseams.h"
#include "widgets/exceptionguard.h"

#include <QLineEdit>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

// A box whose key handler fails the way a handler can: out of memory, or an error thrown by
// a library, after the keys before it were taken.
class FailingBox : public QLineEdit
{
public:
    int kind = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() != Qt::Key_F2)
            return QLineEdit::keyPressEvent(e);
        if (kind == 0)
            throw std::bad_alloc();
        throw std::runtime_error("disk gone");
    }
};

} // namespace

class TestExceptionGuard : public QObject
{
    Q_OBJECT
private slots:
    void eventHandlerThrows_data();
    void eventHandlerThrows();
    void runReportsAndReturns();
};

void TestExceptionGuard::eventHandlerThrows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("out of memory") << 0 << "内存不足";
    QTest::newRow("an error") << 1 << "程序出错(disk gone)";
}

// Thrown inside an event handler, delivered by the application: the message names it, the
// box keeps what was typed and takes the next keys.
void TestExceptionGuard::eventHandlerThrows()
{
    QFETCH(int, kind);
    QFETCH(QString, said);
    FakeSeams seams;
    FailingBox box;
    box.kind = kind;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, "1.5");
    QTest::keyClick(&box, Qt::Key_F2);
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY2(seams.lastText().contains(said), qPrintable(seams.lastText()));
    QCOMPARE(seams.shown.last().icon, Seams::Icon::Error);
    QTest::keyClicks(&box, "7");
    QCOMPARE(box.text(), QStringLiteral("1.57"));
}

void TestExceptionGuard::runReportsAndReturns()
{
    FakeSeams seams;
    QVERIFY(ExceptionGuard::run(nullptr, "导入", [] {}));
    QVERIFY(seams.shown.isEmpty());
    QVERIFY(!ExceptionGuard::run(nullptr, "导入", [] { throw std::bad_alloc(); }));
    QVERIFY2(seams.lastText().startsWith("导入失败：内存不足"), qPrintable(seams.lastText()));
}

int main(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    TestExceptionGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exceptionguard.moc"
