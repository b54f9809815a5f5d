/*
 * Tests that tab order follows the dialog's on-screen reading order rather than the order its
 * widgets were created. It builds a dialog of text boxes and a button, each deliberately created
 * out of order, and hands it to orderTabsOfEveryDialog before any child exists. It then shows the
 * dialog, walks the focus chain from box "a" and expects the boxes to come in reading order.
 */
#include "widgets/taborder.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

// Tab walks a dialog as it is read, whatever order the boxes were made in.
class TestTabOrder : public QObject
{
    Q_OBJECT
private slots:
    void followsTheScreen();
};

// One of the program's dialogs (Qt's own keep their order).
class ProbeDialog : public QDialog
{
    Q_OBJECT
};

namespace {
QLineEdit *box(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
} // namespace

void TestTabOrder::followsTheScreen()
{
    ProbeDialog dlg;
    // The dialog is still empty here, so the ordering must still take effect for widgets added
    // later, by the time the dialog is shown.
    orderTabsOfEveryDialog(&dlg);
    auto *ok = new QPushButton(QStringLiteral("保存"), &dlg); // made first, shown last
    ok->setObjectName(QStringLiteral("ok"));
    auto *group = new QGroupBox(QStringLiteral("收件人信息"), &dlg);
    auto *grid = new QGridLayout(group);
    // Made column by column; shown as two rows of two.
    QLineEdit *c = box(group, "c");
    QLineEdit *a = box(group, "a");
    QLineEdit *d = box(group, "d");
    QLineEdit *b = box(group, "b");
    grid->addWidget(a, 0, 0);
    grid->addWidget(b, 0, 1);
    grid->addWidget(c, 1, 0);
    grid->addWidget(d, 1, 1);
    auto *pages = new QTabWidget(&dlg);
    // page1 has no parent yet; addTab reparents it into the tab widget.
    auto *page1 = new QWidget;
    auto *row = new QHBoxLayout(page1);
    QLineEdit *f = box(page1, "f");
    // f is created before e but placed to its right.
    QLineEdit *e = box(page1, "e");
    row->addWidget(e);
    row->addWidget(f);
    pages->addTab(page1, QStringLiteral("一"));
    auto *page2 = new QWidget;
    auto *row2 = new QHBoxLayout(page2);
    // g sits on a tab page that is not showing, yet the expected order still includes it after f.
    row2->addWidget(box(page2, "g"));
    pages->addTab(page2, QStringLiteral("二"));
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(group);
    layout->addWidget(pages);
    layout->addWidget(ok);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    const QStringList named = {"a", "b", "c", "d", "e", "f", "g", "ok"};
    QStringList order;
    QWidget *w = a;
    // The focus chain is circular, so the 200-step cap ends the walk if some name never turns up,
    // and names already seen are skipped.
    for (int steps = 0; steps < 200 && order.size() < named.size(); ++steps) {
        if (named.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(order, named);
}

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"
