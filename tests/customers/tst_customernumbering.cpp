/*
 * Checks how a customer code ending in four digits is moved on to the first code not yet in
 * Custom. The first test calls nextFreeCustomerCode directly on seeded codes. The second goes
 * through the add dialog: it opens two data modules on one database and starts an add on the slow
 * one. The fast one then inserts rows before the slow one saves. The test then checks the message
 * shown, the row stored and the final row count.
 */
#include "customers/customercode.h"
#include "customers/customereditor.h"
#include "editorfixture.h"
#include "model/recordset.h"
#include "support/boxes.h"
#include "support/fakeseams.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

namespace {
using Mode = TFrm_AddCust::Mode;

// The company is built from the code so each seeded row differs. The result of exec is returned so
// the caller can report db.lastError() on failure.
bool addCustomer(Database &db, const QString &code, const QString &tel)
{
    return db.exec("INSERT INTO Custom (CustCode, Company, tel, F_User) VALUES (?, ?, ?, '张三')",
                   {code, QStringLiteral("公司") + code, tel});
}

// A second workstation: its own connection to the same database, its own data module.
std::unique_ptr<TFrm_Data> workstation(EditorFixture &f)
{
    QString error;
    // Opens a second connection from the fixture holder's parameters. On failure it returns null,
    // which the caller's QVERIFY(b) turns into a test failure.
    auto db = Database::open(f.holder.params(), &error);
    if (!db)
        return nullptr;
    // The connection is moved into the new data module, which reads its settings from ConfigB.ini
    // in the fixture's directory.
    auto data =
        std::make_unique<TFrm_Data>(std::move(db), IniFile(f.holder.dir() + "/ConfigB.ini"));
    data->op().login(data->db(), QStringLiteral("张三"), 1);
    data->op().setRight(12, true);
    return data;
}

// The customer name is built from the telephone, so rows saved by different dialogs can be told
// apart.
void fill(QWidget &dlg, const QString &code, const QString &tel)
{
    Boxes::type(dlg, "Edit_Code", code);
    Boxes::type(dlg, "Edit_CustName", QStringLiteral("客户") + tel);
    Boxes::type(dlg, "Edit_tel", tel);
}

void clickSave(QWidget &dlg)
{
    // Saves through the named OK button, as an operator would, so the dialog's whole save path
    // runs.
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
}
} // namespace

class TestCustomerNumbering : public QObject
{
    Q_OBJECT
private slots:
    void nextFreeCodeSkipsTakenOnes_data();
    void nextFreeCodeSkipsTakenOnes();
    void slowerWorkstationSavesUnderTheNextFreeCode_data();
    void slowerWorkstationSavesUnderTheNextFreeCode();
};

void TestCustomerNumbering::nextFreeCodeSkipsTakenOnes_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    // In every row the starting code is itself taken. The next code counts up from its number.
    QTest::newRow("next is free") << QStringList{"KH0005"} << "KH0005"
                                  << "KH0006";
    // Worked example from KH0005: KH0006 is taken, and so is kh0007, since case is ignored. KH0008
    // is free, so it is returned, and the taken KH0009 beyond it is never reached.
    QTest::newRow("several taken meanwhile")
        << QStringList{"KH0005", "KH0006", "kh0007", "KH0009"} << "KH0005"
        << "KH0008";
    QTest::newRow("other prefixes do not count") << QStringList{"KH0005", "AB0006"} << "KH0005"
                                                 << "KH0006";
    // The prefix K_% is matched literally. KX%0007 does not occupy K_%0007, so after K_%0006 the
    // answer is K_%0007.
    QTest::newRow("a prefix with LIKE signs")
        << QStringList{"K_%0005", "K_%0006", "KX%0007"} << "K_%0005"
        << "K_%0007";
    // A code without a numeric tail gives an empty result rather than a guess.
    QTest::newRow("no number at the end") << QStringList{"KHABCD"} << "KHABCD"
                                          << "";
}

void TestCustomerNumbering::nextFreeCodeSkipsTakenOnes()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, code);
    QFETCH(QString, next);
    K7_TEST_DB(db);
    // Each seeded row gets its own telephone: 1, 2, 3 and so on.
    int tel = 0;
    for (const QString &c : taken)
        QVERIFY2(addCustomer(db, c, QString::number(++tel)), qPrintable(db.lastError()));
    QCOMPARE(nextFreeCustomerCode(db, code), next);
}

void TestCustomerNumbering::slowerWorkstationSavesUnderTheNextFreeCode_data()
{
    QTest::addColumn<int>("takenMeanwhile");
    QTest::newRow("one taken") << 1;
    QTest::newRow("three taken") << 3;
}

void TestCustomerNumbering::slowerWorkstationSavesUnderTheNextFreeCode()
{
    QFETCH(int, takenMeanwhile);
    K7_EDITOR_FIXTURE(a);
    auto b = workstation(a);
    QVERIFY(b);
    FakeSeams seams;
    for (auto *data : {a.data.get(), b.get()})
        QVERIFY(data->Qry_Cust->openKeyed("Custom", "CustID", {}, {}, "CustCode"));
    // Both propose KH0001; the faster one stores it and more besides.
    TFrm_AddCust slow(*b, Mode::Add, true);
    slow.findChild<QCheckBox *>("cb_Auto")->setChecked(true);
    fill(slow, "KH0001", "200");
    // The fast workstation takes KH0001 up to KH000n while the slow dialog still shows KH0001.
    for (int i = 1; i <= takenMeanwhile; ++i)
        QVERIFY(addCustomer(a.db(), QStringLiteral("KH%1").arg(i, 4, 10, QChar(u'0')),
                            QString::number(100 + i)));
    // 自动 was ticked: the operator did not choose the code, so the first save takes the next
    // free one itself and says which.
    clickSave(slow);
    // Worked example with three taken: the fast module holds KH0001 to KH0003, so the slow save
    // lands on KH0004. The message names both KH0001 and KH0004.
    const QString stored = QStringLiteral("KH%1").arg(takenMeanwhile + 1, 4, 10, QChar(u'0'));
    QCOMPARE(seams.lastText(),
             QStringLiteral("客户编号 KH0001 已被其他客户使用，本客户已保存为 ") + stored);
    QCOMPARE(a.db().value("SELECT tel FROM Custom WHERE CustCode = ?", {stored}).toString(),
             QString("200"));
    // Only one row is added by the slow save: the rows taken meanwhile plus the stored one.
    QCOMPARE(a.db().value("SELECT COUNT(*) FROM Custom").toInt(), takenMeanwhile + 1);
}

QTEST_MAIN(TestCustomerNumbering)
#include "tst_customernumbering.moc"
