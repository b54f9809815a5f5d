/*
 * Table-driven checks of three pure helpers. CodeLevel maps a code to its level under a pattern of
 * level lengths. nextCustomerCode and customerCodeEndsInNumber step the four-digit tail of a
 * customer code. PinyinInitials turns mixed Chinese text into pinyin initials.
 */
#include "customers/codelevel.h"
#include "customers/customercode.h"
#include "customers/pinyin.h"

#include <QtTest>

class TestCustomerCodes : public QObject
{
    Q_OBJECT
private slots:
    void codeLevel_data();
    void codeLevel();
    void nextCode_data();
    void nextCode();
    void pinyin_data();
    void pinyin();
};

void TestCustomerCodes::codeLevel_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    // Under the category pattern a code of 2n characters is level n, up to level 15 at 30
    // characters. Odd lengths and 32 characters give -1, and the empty code is the root, level 0.
    const QString cat = QString::fromUtf16(kCategoryPattern);
    QTest::newRow("top") << cat << "01" << 1;
    QTest::newRow("second") << cat << "0101" << 2;
    QTest::newRow("seventh") << cat << "01010101010101" << 7;
    QTest::newRow("fifteenth") << cat << QString(30, u'1') << 15;
    QTest::newRow("odd") << cat << "123" << -1;
    QTest::newRow("too long") << cat << QString(32, u'1') << -1;
    QTest::newRow("empty is the root") << cat << "" << 0;
    // Rights trees add uneven steps: 1, then 2, then 3 characters.
    QTest::newRow("uneven first") << "123"
                                  << "A" << 1;
    // Lengths add up to 1, 3 and 6 characters for levels 1 to 3. ABCDEF is therefore level 3, and
    // AB, at 2, is no level.
    QTest::newRow("uneven third") << "123"
                                  << "ABCDEF" << 3;
    QTest::newRow("uneven between") << "123"
                                    << "AB" << -1;
}

void TestCustomerCodes::codeLevel()
{
    QFETCH(QString, pattern);
    QFETCH(QString, code);
    QFETCH(int, level);
    QCOMPARE(CodeLevel(pattern, code), level);
}

void TestCustomerCodes::nextCode_data()
{
    // The last four characters must be digits; everything before them is kept as a prefix, letters
    // included. The number is incremented and padded to four digits, growing when it overflows.
    // 0099 becomes 0100, X9999 becomes X10000, and 12 is padded to 0013.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("endsInNumber");
    QTest::newRow("KH0009") << "KH0009"
                            << "KH0010" << true;
    QTest::newRow("KH0099") << "KH0099"
                            << "KH0100" << true;
    QTest::newRow("letter inside prefix") << "2024A0041"
                                          << "2024A0042" << true;
    QTest::newRow("short code") << "12"
                                << "0013" << true;
    QTest::newRow("five digits") << "X9999"
                                 << "X10000" << true;
    // A letter or blank among the last four, or an empty code, gives an empty next code and false.
    QTest::newRow("letter in last four") << "KH00A1"
                                         << "" << false;
    QTest::newRow("blank in last four") << "KH 001"
                                        << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestCustomerCodes::nextCode()
{
    QFETCH(QString, code);
    QFETCH(QString, next);
    QFETCH(bool, endsInNumber);
    QCOMPARE(nextCustomerCode(code), next);
    QCOMPARE(customerCodeEndsInNumber(code), endsInNumber);
}

void TestCustomerCodes::pinyin_data()
{
    // Han characters become lower-case initials, and ASCII letters, digits and signs are kept.
    // Full-width letters turn into ASCII. Blanks, Chinese punctuation and characters without a
    // reading are dropped.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("example") << "北京ABC"
                             << "bjABC";
    QTest::newRow("signs and digits kept") << "A-1(上海)#2"
                                           << "A-1(sh)#2";
    QTest::newRow("blanks dropped") << " 广州  物流 "
                                    << "gzwl";
    QTest::newRow("unknown dropped") << "①深圳☆"
                                     << "sz";
    QTest::newRow("full-width letters") << "ＡＢ公司"
                                        << "ABgs";
    QTest::newRow("chinese punctuation dropped") << "天津，港口。"
                                                 << "tjgk";
    // Readings ICU's name transliteration gets wrong.
    QTest::newRow("厦门") << "厦门国际"
                          << "xmgj";
    QTest::newRow("银行") << "招商银行"
                          << "zsyh";
    QTest::newRow("行业") << "物流行业协会"
                          << "wlhyxh";
    QTest::newRow("音乐") << "音乐公司"
                          << "yygs";
    QTest::newRow("乐 alone") << "快乐乐器"
                              << "kllq";
    QTest::newRow("乐山") << "乐山"
                          << "ls";
    QTest::newRow("单位") << "单位"
                          << "dw";
    QTest::newRow("区") << "区域代理"
                        << "qydl";
    QTest::newRow("重工") << "三一重工"
                          << "syzg";
    QTest::newRow("西藏") << "西藏"
                          << "xz";
    QTest::newRow("空调") << "空调"
                          << "kt";
    // Readings it gets right, which the corrections above must not spoil.
    QTest::newRow("重庆") << "重庆"
                          << "cq";
    QTest::newRow("长沙") << "长沙"
                          << "cs";
    QTest::newRow("乐清") << "乐清"
                          << "yq";
    QTest::newRow("单县") << "单县"
                          << "sx";
    QTest::newRow("蚌埠") << "蚌埠"
                          << "bb";
    QTest::newRow("六安") << "六安"
                          << "la";
    QTest::newRow("朝阳区") << "朝阳区"
                            << "cyq";
    // A character outside the Basic Multilingual Plane, a surrogate pair in QString, still yields
    // one initial.
    QTest::newRow("rare character") << QString::fromUcs4(U"\U00020000") << "h";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCustomerCodes::pinyin()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(PinyinInitials(text), initials);
}

// Runs without a QApplication, which these helpers do not need.
QTEST_APPLESS_MAIN(TestCustomerCodes)
#include "tst_customercodes.moc"
