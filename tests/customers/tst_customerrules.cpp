/*
 * Checks the three customer rules one at a time: required fields, the four-digit ending under
 * automatic numbering, and collisions with other customers in the database. Each check returns an
 * optional refusal. The refusal is empty when the data passes; otherwise it carries the text, a
 * caption or icon, and the object name of the box to focus. The first two tests are data-driven
 * and need no database. The duplicates test seeds two customers and walks a table of cases against
 * them.
 */
#include "customers/customerrules.h"
#include "support/testdatabase.h"

#include <QtTest>

namespace {
// Inserts through K7_VERIFY_SQL, so a failed insert fails the calling test. The char arguments are
// read as UTF-8.
void addCustomer(Database &db, const char *code, const char *company, const char *tel,
                 const char *mobile, const char *fax)
{
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO Custom (CustCode, Company, tel, Mobile, fax) "
                       "VALUES (?, ?, ?, ?, ?)",
                       {QString::fromUtf8(code), QString::fromUtf8(company), QString::fromUtf8(tel),
                        QString::fromUtf8(mobile), QString::fromUtf8(fax)}));
}
} // namespace

class TestCustomerRules : public QObject
{
    Q_OBJECT
private slots:
    void required_data();
    void required();
    void numbering_data();
    void numbering();
    void duplicates();
};

void TestCustomerRules::required_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row breaks exactly one rule, so the message shows which check fired and which box gets
    // focus.
    QTest::newRow("no code") << ""
                             << "甲"
                             << "1"
                             << ""
                             << ""
                             << "客户编号不能为空!"
                             << "Edit_Code";
    QTest::newRow("no company") << "KH0002"
                                << ""
                                << "1"
                                << ""
                                << ""
                                << "客户名称不能为空!"
                                << "Edit_CustName";
    QTest::newRow("no number") << "KH0002"
                               << "甲"
                               << ""
                               << ""
                               << ""
                               << "客户电话 传真 手机三个不能同时为空!"
                               << "Edit_tel";
    // Two empty boxes count as equal: a fax number alone is not enough.
    QTest::newRow("fax alone") << "KH0002"
                               << "甲"
                               << ""
                               << ""
                               << "9"
                               << "客户手机和电话不能相同!"
                               << "Edit_tel";
    // Telephone and mobile holding the same non-empty number are refused with the same text as two
    // empty ones.
    QTest::newRow("tel is mobile") << "KH0002"
                                   << "甲"
                                   << "135"
                                   << "135"
                                   << ""
                                   << "客户手机和电话不能相同!"
                                   << "Edit_tel";
    // Worked example: telephone 135 differs from the empty mobile, so this row passes with no
    // refusal.
    QTest::newRow("complete") << "KH0002"
                              << "甲"
                              << "135"
                              << ""
                              << ""
                              << ""
                              << "";
}

void TestCustomerRules::required()
{
    QFETCH(QString, code);
    QFETCH(QString, company);
    QFETCH(QString, tel);
    QFETCH(QString, mobile);
    QFETCH(QString, fax);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // The braced keys are, in order, code, company, telephone, mobile and fax.
    const auto r = CustomerRules::checkRequired({code, company, tel, mobile, fax});
    // An empty expected message means the row must pass. Otherwise a refusal must exist and its
    // fields are compared.
    QCOMPARE(r.has_value(), !message.isEmpty());
    if (!r)
        return;
    // Every refusal from this check carries the same caption, whichever field caused it.
    QCOMPARE(r->caption, QStringLiteral("提醒"));
    QCOMPARE(r->text, message);
    QCOMPARE(r->focus, focus);
}

void TestCustomerRules::numbering_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("autoNumbering");
    QTest::addColumn<bool>("refused");
    QTest::newRow("numbered") << "KH0001" << true << false;
    // The last four characters are 00A1, which hold a letter, so automatic numbering refuses the
    // code.
    QTest::newRow("not numbered") << "KH00A1" << true << true;
    // A trailing letter shifts the last four to 001A, so this code is refused too.
    QTest::newRow("letter last") << "KH0001A" << true << true;
    // With automatic numbering off, the same code KH00A1 passes: the ending rule only applies when
    // the flag is set.
    QTest::newRow("free code without numbering") << "KH00A1" << false << false;
}

void TestCustomerRules::numbering()
{
    QFETCH(QString, code);
    QFETCH(bool, autoNumbering);
    QFETCH(bool, refused);
    // Only the code and the flag vary between rows; the other keys stay fixed.
    const auto r = CustomerRules::checkNumbering({code, "甲", "1", {}, {}}, autoNumbering);
    QCOMPARE(r.has_value(), refused);
    if (!r)
        return;
    QCOMPARE(r->text, QStringLiteral("请保持客户编码最后四位为数字"));
    QCOMPARE(r->focus, QStringLiteral("Edit_Code"));
    // This refusal asks a question rather than only warning, as its icon shows.
    QCOMPARE(r->icon, Refusal::Icon::Question);
}

// One register, every case against it.
void TestCustomerRules::duplicates()
{
    K7_TEST_DB(db);
    // KH0001 holds all three numbers. KH0009 has only a mobile, so its empty telephone and fax can
    // be tested against.
    addCustomer(db, "KH0001", "甲公司", "010-1", "138", "010-9");
    addCustomer(db, "KH0009", "丁公司", "", "137", "");
    // own is the code of the customer being edited, empty for a new one. An empty message means
    // the case passes. Code collisions give no focus box, while number collisions focus the box of
    // the clashing number.
    const struct
    {
        const char *row, *code, *tel, *mobile, *fax, *own, *message, *focus;
    } cases[] = {
        {"code taken", "KH0001", "1", "", "", "", "客户编号有重复!", ""},
        {"code taken in other case", "kh0001", "1", "", "", "", "客户编号有重复!", ""},
        {"tel taken", "KH0002", "010-1", "", "", "", "与KH0001电话有重复", "Edit_tel"},
        {"mobile taken", "KH0002", "", "138", "", "", "与KH0001手机有重复", "Edit_Mobile"},
        {"fax taken", "KH0002", "2", "", "010-9", "", "与KH0001传真有重复", "Edit_Fax"},
        // KH0009 has no telephone: an empty box has nothing to collide with.
        {"empty telephone", "KH0002", "", "139", "", "", "", ""},
        {"fresh", "KH0002", "3", "", "", "", "", ""},
        // An edit ignores the customer's own numbers and code.
        {"own numbers", "KH0001", "010-1", "138", "010-9", "KH0001", "", ""},
        {"own code in other case", "KH0001", "010-1", "", "", "kh0001", "", ""},
        {"another's number on edit", "KH0001", "", "137", "", "KH0001", "与KH0009手机有重复",
         "Edit_Mobile"},
    };
    for (const auto &c : cases) {
        const CustomerKeys keys{QString::fromUtf8(c.code), QStringLiteral("乙"),
                                QString::fromUtf8(c.tel), QString::fromUtf8(c.mobile),
                                QString::fromUtf8(c.fax)};
        const auto r = CustomerRules::checkDuplicates(db, keys, QString::fromUtf8(c.own));
        // *c.message != 0 tests for a non-empty C string. The row name goes with every failure so
        // the failing case can be found.
        QVERIFY2(r.has_value() == (*c.message != 0), c.row);
        if (!r)
            continue;
        QVERIFY2(r->text == QString::fromUtf8(c.message), c.row);
        QVERIFY2(r->focus == QString::fromUtf8(c.focus), c.row);
    }
}

QTEST_MAIN(TestCustomerRules)
#include "tst_customerrules.moc"
