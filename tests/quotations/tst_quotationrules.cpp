/*
 * Tests QuotationRules::check, which takes a map from T_bj column name to the typed text and
 * returns an optional Refusal holding a caption, a message and the column to focus. A test starts
 * from a map where every column has text, blanks one column, and expects that column's message.
 * When no column is blank, it expects no refusal. A second test shows that when several columns
 * are empty, the one earliest in form order is reported.
 */
#include "quotations/quotationrules.h"

#include <QtTest>

namespace {
// Every T_bj column the editor checks, in the order of the form.
const QStringList kColumns = {"billcode", "sf",      "md",    "fs",  "yaoqiu", "Memo", "bj",
                              "daili",    "shixiao", "jiage", "bjr", "tel",    "fax",  "email"};

QHash<QString, QString> filled()
{
    // Every checked column gets non-blank text, so check passes until a test blanks one.
    QHash<QString, QString> texts;
    for (const QString &column : kColumns)
        texts.insert(column, QStringLiteral("有内容"));
    return texts;
}
} // namespace

class TestQuotationRules : public QObject
{
    Q_OBJECT
private slots:
    void emptyBoxIsRefused_data();
    void emptyBoxIsRefused();
    void firstEmptyBoxInFormOrderWins();
};

void TestQuotationRules::emptyBoxIsRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QStringList messages{"报价编号不能为空!", "始发地不能为空!",   "目的地不能为空!",
                               "运输方式不能为空!", "时效要求不能为空!", "物品描述不能为空!",
                               "报价说明不能为空!", "代理公司不能为空!", "运输时效不能为空!",
                               "价格说明不能为空!", "报价人不能为空!",   "电话不能为空!",
                               "传真不能为空!",     "电子邮件不能为空!"};
    // Two rows per column, one empty and one of blanks and a line break, both expecting the same
    // message. With fourteen columns, that makes 28 rows plus the all-filled row.
    for (qsizetype i = 0; i < kColumns.size(); ++i) {
        QTest::newRow(qPrintable(kColumns[i])) << kColumns[i] << QString() << messages[i];
        // Blanks and line breaks alone count as empty.
        QTest::newRow(qPrintable(kColumns[i] + " blanks"))
            << kColumns[i] << QStringLiteral(" \n ") << messages[i];
    }
    // An empty column leaves the map filled, and an empty message means no refusal is expected.
    QTest::newRow("all filled") << QString() << QString() << QString();
}

void TestQuotationRules::emptyBoxIsRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QHash<QString, QString> texts = filled();
    if (!column.isEmpty())
        texts.insert(column, text);
    const std::optional<Refusal> r = QuotationRules::check(texts);
    // A refusal must come exactly when a message is expected.
    QCOMPARE(r.has_value(), !message.isEmpty());
    if (!r)
        return;
    QCOMPARE(r->caption, QStringLiteral("提醒"));
    QCOMPARE(r->text, message);
    QCOMPARE(r->focus, column);
}

void TestQuotationRules::firstEmptyBoxInFormOrderWins()
{
    QHash<QString, QString> texts = filled();
    // email is removed from the map and md is blanked. md comes before email in form order, so
    // focus lands on md however a missing key is treated.
    texts.remove("email");
    texts.insert("md", QString());
    QCOMPARE(QuotationRules::check(texts)->focus, QStringLiteral("md"));
}

QTEST_GUILESS_MAIN(TestQuotationRules)
#include "tst_quotationrules.moc"
