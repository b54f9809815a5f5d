/*
 * Table-driven test of BillChecks::header, which takes a map from box name to typed text and
 * returns either nothing or one refusal. Each row starts from complete(), which passes every
 * check, and overwrites a single box. The refusal must carry the warning caption, the expected
 * message and the name of the box that should take the focus. The rows cover each required box
 * left empty and the two insurance boxes, each of which requires the other.
 */
#include "billeditor/billchecks.h"

#include <QtTest>

namespace {
// A header that passes every check, by box name.
QHash<QString, QString> complete()
{
    // Edit_bj and Edit_je both hold 0, so the insured value and its fee are both left out and
    // neither is asked for.
    return {{"Edit_Bill", "KH000012024010501"},
            {"Combo_shifa", "中国"},
            {"Combo_md", "美国"},
            {"Combo_ck", "一号仓"},
            {"Combo_jc", "送货"},
            {"Combo_yunshu", "空运"},
            {"Combo_fukuan", "发货人"},
            {"Combo_fs", "汇款"},
            {"Combo_bz", "人民币"},
            {"Edit_bj", "0"},
            {"Edit_je", "0"}};
}
} // namespace

class TestBillChecks : public QObject
{
    Q_OBJECT
private slots:
    void header_data();
    void header();
};

void TestBillChecks::header_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each required box, emptied on its own, must give its own message and send the focus back to
    // itself.
    const QList<std::array<const char *, 2>> required = {
        {"Edit_Bill", "单据编号不能为空"},    {"Combo_shifa", "始发地不能为空"},
        {"Combo_md", "目的地不能为空"},       {"Combo_ck", "仓库不能为空"},
        {"Combo_jc", "进仓方式不能为空"},     {"Combo_yunshu", "运输方式不能为空"},
        {"Combo_fukuan", "付款单位不能为空"}, {"Combo_fs", "付款方式不能为空"},
        {"Combo_bz", "结算币种不能为空"}};
    for (const auto &[box, message] : required)
        QTest::newRow(box) << box << "" << QString::fromUtf8(message) << box;
    QTest::newRow("complete") << QString() << QString() << QString() << QString();
    QTest::newRow("value without fee") << "Edit_je"
                                       << "5000"
                                       << "保价费不能为空也不能为0"
                                       << "Edit_bj";
    // Text 0.0 in Edit_je is expected to count as a value, unlike the 0 in complete(), so the
    // missing-fee refusal follows.
    QTest::newRow("0.0 is not 0") << "Edit_je"
                                  << "0.0"
                                  << "保价费不能为空也不能为0"
                                  << "Edit_bj";
    QTest::newRow("fee without value") << "Edit_bj"
                                       << "30"
                                       << "保价金额不能为空也不能为0"
                                       << "Edit_je";
    QTest::newRow("fee and value") << "Edit_bj"
                                   << "30" << QString() << QString();
}

void TestBillChecks::header()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QHash<QString, QString> texts = complete();
    if (!box.isEmpty())
        texts.insert(box, text);
    // A fee typed on its own would be refused for its missing value, so this passing fee-and-value
    // row also fills Edit_je.
    if (box == "Edit_bj" && message.isEmpty())
        texts.insert("Edit_je", "5000");
    // An empty optional means the header passes, and then the row must expect no message.
    const std::optional<Refusal> r = BillChecks::header(texts);
    QCOMPARE(r.has_value(), !message.isEmpty());
    if (!r)
        return;
    QCOMPARE(r->caption, QStringLiteral("警告"));
    QCOMPARE(r->text, message);
    QCOMPARE(r->focus, focus);
}

QTEST_GUILESS_MAIN(TestBillChecks)
#include "tst_billchecks.moc"
