#include "printing/reportexpression.h"
#include "printing/templatexml.h"
#include "support/hostiletexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestTemplateXml : public QObject
{
    Q_OBJECT
private slots:
    void hostileTemplates_data();
    void hostileTemplates();
    void saveRefusesWhatCannotBeRead_data();
    void saveRefusesWhatCannotBeRead();
    void hostileTextsInTemplates();
};

namespace {

// One field, S."v", whose value is the text under test.
class OneField : public ReportScope
{
public:
    QString value;
    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        if (set == u"S" && name == u"v")
            return QVariant(value);
        return std::nullopt;
    }
    std::optional<QVariant> aggregate(const QString &, const QString &, const QString &,
                                      const QString &) const override
    {
        return QVariant(value);
    }
};

} // namespace

void TestTemplateXml::hostileTemplates_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("refusal"); // a part of the reason

    const QByteArray band = "<report><band type=\"masterData\" name=\"M\">";
    QTest::newRow("columns 1e10") << QByteArray("<report><page columns=\"1e10\"/></report>")
                                  << "第 1 行：columns=“1e10”超出范围";
    QTest::newRow("borders 1e10") << band + "<rect name=\"R\" borders=\"1e10\"/></band></report>"
                                  << "borders=“1e10”";
    QTest::newRow("negative borders") << band + "<rect name=\"R\" borders=\"-1\"/></band></report>"
                                      << "borders=“-1”";
    QTest::newRow("infinite width") << band + "<text name=\"T\" w=\"inf\">x</text></band></report>"
                                    << "w=“inf”";
    QTest::newRow("not a number") << band + "<text name=\"T\" x=\"nan\">x</text></band></report>"
                                  << "x=“nan”";
    QTest::newRow("huge font") << band + "<text name=\"T\" size=\"1e300\">x</text></band></report>"
                               << "size=“1e300”";
    QTest::newRow("control character") << band + "<text name=\"T\">a&#1;b</text></band></report>"
                                       << "";
    // Another encoding declared: its bytes read as a lone surrogate, which no file can hold.
    QByteArray utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>";
    const QString body = QStringLiteral("<report><band type=\"masterData\" name=\"M\"><text "
                                        "name=\"T\">a") +
                         QChar(0xD800) + QStringLiteral("b</text></band></report>");
    QByteArray encoded = QByteArray("\xFF\xFE", 2);
    for (QChar c : QString::fromLatin1(utf16) + body) {
        encoded.append(char(c.unicode() & 0xFF));
        encoded.append(char(c.unicode() >> 8));
    }
    QTest::newRow("lone surrogate from UTF-16") << encoded << "";
}

// Numbers no template holds and texts that could not be written back are refused with the
// line and the attribute; nothing half read is kept.
void TestTemplateXml::hostileTemplates()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, refusal);
    ReportTemplate tpl;
    QString error;
    QVERIFY(!TemplateXml::read(xml, &tpl, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(refusal), qPrintable(error));
    QVERIFY(tpl.isEmpty());
}

void TestTemplateXml::saveRefusesWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saved");
    QTest::newRow("plain") << QStringLiteral("[S.\"Product\"] 合计") << true;
    QTest::newRow("beyond the BMP") << QString::fromUcs4(U"\U00020000") << true;
    QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << false;
    QTest::newRow("control character") << QStringLiteral("a\x01b") << false;
}

// A template that would not load again is not written, and the save says so: the file on
// disk stays as it was.
void TestTemplateXml::saveRefusesWhatCannotBeRead()
{
    QFETCH(QString, text);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.fr3");
    QFile before(path);
    QVERIFY(before.open(QIODevice::WriteOnly));
    before.write("old");
    before.close();
    ReportTemplate tpl;
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.text = text;
    band.objects << o;
    tpl.bands << band;
    QString error;
    QCOMPARE(TemplateXml::save(path, tpl, &error), saved);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    if (!saved) {
        QVERIFY2(error.contains("Memo1"), qPrintable(error));
        QCOMPARE(after.readAll(), QByteArray("old"));
        return;
    }
    ReportTemplate back;
    QVERIFY2(TemplateXml::read(after.readAll(), &back, &error), qPrintable(error));
    QCOMPARE(back.bands.value(0).objects.value(0).text, text);
}

// Every hostile text as a template's text and as a field's value: the expression shows the
// value as it is, and the template is saved and loads back to the same text, or the save is
// refused naming the object.
void TestTemplateXml::hostileTextsInTemplates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.fr3");
    OneField scope;
    int saved = 0;
    for (const QString &text : hostileTexts()) {
        scope.value = text;
        QStringList unknown;
        (void)ReportExpression::expand(text, scope, &unknown);
        (void)ReportExpression::references(text);
        QCOMPARE(ReportExpression::expand(QStringLiteral("[S.\"v\"]"), scope), text);
        ReportTemplate tpl;
        ReportBand band;
        band.condition = text;
        ReportObject o;
        o.name = QStringLiteral("Memo1");
        o.text = text;
        o.format = text;
        band.objects << o;
        tpl.bands << band;
        QString error;
        if (!TemplateXml::save(path, tpl, &error)) {
            QVERIFY2(error.contains(QStringLiteral("Memo1")) ||
                         error.contains(QStringLiteral("区域")),
                     qPrintable(error));
            continue;
        }
        ++saved;
        ReportTemplate back;
        QVERIFY2(TemplateXml::load(path, &back, &error), qPrintable(error));
        QCOMPARE(back.bands.value(0).objects.value(0).text, text);
        QCOMPARE(back.bands.value(0).objects.value(0).format, text);
        QCOMPARE(back.bands.value(0).condition, text);
    }
    QVERIFY(saved > 0);
}

QTEST_GUILESS_MAIN(TestTemplateXml)
#include "tst_templatexml.moc"
