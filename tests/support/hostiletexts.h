#pragma once

#include <QString>
#include <QStringList>

// Texts that have hurt programs, for every box, import column and report expression: quotes
// and SQL, markup, format specifiers, the reports' own brackets, control characters, lone
// surrogates, direction marks, combining marks, characters beyond the BMP, full-width digits,
// numbers that are not, long texts. Seeds times the ways a text arrives (padded, doubled,
// after Chinese, before an emoji, in brackets, repeated, over lines), about seven hundred.
inline QStringList hostileTexts()
{
    const QStringList seeds{
        QString(),
        QStringLiteral(" "),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("O'Brien's"),
        QStringLiteral("'; DROP TABLE Custom;--"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("\\"),
        QStringLiteral("\\'"),
        QStringLiteral("%"),
        QStringLiteral("_%_"),
        QStringLiteral("%1 %2"),
        QStringLiteral("%s%n%x"),
        QStringLiteral("{0}${x}$(id)`id`"),
        QStringLiteral("<b>x</b>"),
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("&amp;&#0;&lt;"),
        QStringLiteral("]]><![CDATA["),
        QStringLiteral("<?xml version=\"1.0\"?>"),
        QStringLiteral("[C.\"Company\"]"),
        QStringLiteral("[S.\"Product\"]"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("[["),
        QStringLiteral("[SUM(<S.\"number\">,MasterData1)]"),
        QStringLiteral("[COUNT(MasterData1)]"),
        QStringLiteral("[DATE"),
        QStringLiteral("[Page]/[Pages] [Time]"),
        QStringLiteral("[S.\"]"),
        QStringLiteral("\t"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("a\x01"
                       "b"),
        QStringLiteral("\x7F"),
        QString(QChar(0)),
        QStringLiteral("\u200B"),
        QStringLiteral("\u202E"
                       "cba"),
        QStringLiteral("\u200D"),
        QStringLiteral("\uFEFF"),
        QStringLiteral("\uFFFD"),
        QString(QChar(0xFFFE)),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
        QStringLiteral("e\u0301\u0301\u0301\u0301"),
        QString::fromUcs4(U"\U00020000"),
        QString::fromUcs4(U"\U0001F600"),
        QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("１２３"),
        QStringLiteral("１，５"),
        QStringLiteral("1,5"),
        QStringLiteral("1e400"),
        QStringLiteral("-0"),
        QStringLiteral("NaN"),
        QStringLiteral("Infinity"),
        QStringLiteral("0x10"),
        QStringLiteral("NULL"),
        QStringLiteral("COM1"),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("C:\\Windows\\"),
        QStringLiteral("=1+1"),
        QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"),
        QStringLiteral("@SUM(A1)"),
        QStringLiteral("+1"),
        QStringLiteral("2024-02-30"),
        QStringLiteral("北京\u3000公司"),
        QStringLiteral("ＡＢＣ"),
        QString(300, u'长'),
        QString(3000, u'a'),
    };
    QStringList out;
    for (const QString &s : seeds) {
        out << s << QStringLiteral("  ") + s + QStringLiteral("  ") << s + s
            << QStringLiteral("中文") + s << s + QString::fromUcs4(U"\U0001F600")
            << QStringLiteral("[") + s + QStringLiteral("]") << s.repeated(7)
            << s + QStringLiteral("\r\n") + s << QStringLiteral("\t") + s
            << s + QChar(0xD83D); // a text cut inside a surrogate pair
    }
    return out;
}
