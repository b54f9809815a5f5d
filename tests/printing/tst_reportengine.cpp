/*
 * Qt Test cases build report templates in memory or as XML files, lay them out over ReportData
 * tables with ReportRenderer into placed pages, and check the placed texts, rectangles and
 * problems. The placed pages are then written by PagePainter as images, PDF and HTML, and by
 * SheetExport as xlsx, and read back to compare with what was drawn. Expressions, formats and
 * aggregates are tested alone against MapScope, a scope backed by two hash tables. Several cases
 * read results back with outside programs (zbarimg, pdftotext, pdffonts, LibreOffice) through
 * PrintingTools or QProcess, so they need those programs installed. expressions() fixes the clock,
 * and cleanup() resets it after every case.
 */
#include "import/sheetreader.h"
#include "model/clock.h"
#include "printing/barcode.h"
#include "printing/pagepainter.h"
#include "printing/reportexpression.h"
#include "printing/reportlibrary.h"
#include "printing/reportrenderer.h"
#include "printing/sheetexport.h"
#include "printing/templatexml.h"
#include "printingtools.h"
#include "widgets/pdftextlayer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// The report engine without a database: expressions, templates, layout, painting and the
// PDF text layer, over data sets held in tables.

namespace {

// Fields by "set.field" in lower case; aggregates by "function|set|field|band".
class MapScope : public ReportScope
{
public:
    // Field values keyed by lowercased "set.field", so field() finds them whatever case the
    // expression used for set or field names.
    QHash<QString, QVariant> fields;
    // Aggregate results keyed by lowercased function, set, field and band joined with '|'; COUNT
    // over a band is asked with an empty set and field, which is why expressions() stores
    // "count|||masterdata1".
    QHash<QString, double> totals;

    // Returns nullopt for a key not in the table, which expand() reports as an unknown expression;
    // a key present with a null QVariant is a known but empty field, as in the "null field" row.
    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        const QString key = (set + u'.' + name).toLower();
        if (!fields.contains(key))
            return std::nullopt;
        return fields.value(key);
    }
    // Same contract as field(): a missing key means the aggregate is unknown, and expand() then
    // prints nothing for it and lists the bracketed text.
    std::optional<QVariant> aggregate(const QString &function, const QString &set,
                                      const QString &name, const QString &band) const override
    {
        const QString key = (function + u'|' + set + u'|' + name + u'|' + band).toLower();
        if (!totals.contains(key))
            return std::nullopt;
        return QVariant(totals.value(key));
    }
    // A fixed page 3 of 7, so [Page] and [Pages] expand to known numbers in the page-number rows
    // of expressions_data().
    int page() const override { return 3; }
    int pages() const override { return 7; }
};

// Sets only name, text and rect; every other attribute keeps its default, which
// templateRoundTrip() relies on when it checks that default attributes are not written to XML.
ReportObject textObject(const QString &name, const QString &text, const QRectF &rect)
{
    ReportObject o;
    o.name = name;
    o.text = text;
    o.rect = rect;
    return o;
}

// A page header with one text, a master band over C with one text and an empty page footer.
ReportTemplate smallTemplate()
{
    ReportTemplate t;
    const ReportObject title = textObject("Title", QStringLiteral("标题"), QRectF(0, 0, 50, 8));
    const ReportObject name = textObject("Name", "[C.\"Company\"]", QRectF(0, 0, 80, 6));
    // Band fields in order: type, name, height in mm, data set name, a false flag, and the band's
    // objects; only the master band is bound to set C.
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 20, {}, false, {title}}
            << ReportBand{ReportBand::Type::MasterData, "MasterData1", 6, "C", false, {name}}
            << ReportBand{ReportBand::Type::PageFooter, "PageFooter1", 10, {}, false, {}};
    return t;
}

// The placed texts named `name`, page by page.
QList<QStringList> textsNamed(const ReportDocument &doc, const QString &name)
{
    // One list per page, empty for a page with no match, so callers can index the result by page
    // number, as pageNumbers() does with feet[p].
    QList<QStringList> out;
    for (const PlacedPage &p : doc.pages) {
        QStringList texts;
        for (const PlacedItem &i : p.items)
            if (i.name == name)
                texts << i.text;
        out << texts;
    }
    return out;
}

// Every text in placing order across the pages.
QStringList allTexts(const ReportDocument &doc)
{
    // Concatenates doc.texts(i) page by page; bandTallerThanAPageSplits() uses its last entry to
    // see that the summary comes after every page of the split band.
    QStringList out;
    for (int i = 0; i < doc.pages.size(); ++i)
        out += doc.texts(i);
    return out;
}

// Wraps the items in a single page of the given size in mm, 210 by 100 unless told otherwise, for
// the PDF text tests.
ReportDocument onePage(QList<PlacedItem> items, QSizeF size = QSizeF(210, 100))
{
    ReportDocument doc;
    doc.pages << PlacedPage{size, items};
    return doc;
}

// Encodes the image as PNG bytes in memory, the form a picture object stores in
// ReportObject::image.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows for the case of
// the same name, and cleanup() runs after each case.
class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // Undoes the Clock::setFixed() made in expressions(), so a fixed date and time never carry
    // over into the other cases.
    void cleanup() { Clock::reset(); }
    void expressions_data();
    void expressions();
    void formats_data();
    void formats();
    void aggregates_data();
    void aggregates();
    void templateRoundTrip();
    void unreadableTemplates_data();
    void unreadableTemplates();
    void shippedTemplatesOnlyWhenMissing();
    void outdatedShippedTemplatesReplaced();
    void stretchedBands_data();
    void stretchedBands();
    void pageNumbers_data();
    void pageNumbers();
    void rowFieldsKnownAndUnknown();
    void cancelAtAPage_data();
    void cancelAtAPage();
    void groupsTitleAndSummary();
    void pageFooterStretches();
    void bandTallerThanAPageSplits();
    void pictures_data();
    void pictures();
    void rectangleSidesAndFill();
    void barcodesDecode_data();
    void barcodesDecode();
    void pdfTextIsWhatIsDrawn_data();
    void pdfTextIsWhatIsDrawn();
    void repeatedTextsOnPages();
    void exportsCancelledLeaveNoFile_data();
    void exportsCancelledLeaveNoFile();
    void sheetExportKeepsCodesAndLongTexts();
    void htmlCarriesWhatIsDrawn();
    void sheetExportKeepsCodesAsTexts();
};

void TestReportEngine::expressions_data()
{
    // Columns: the text with expressions, its expected expansion, and the expressions expand()
    // must report as unknown, in the order met.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("unknown");

    // Set and field are written in other cases than the scope's keys; the row checks the
    // expression is recognised and the text around it stays.
    QTest::newRow("field, names in any case") << "名称:[c.\"COMPANY\"]"
                                              << "名称:华信" << QStringList();
    QTest::newRow("spaces inside") << "[ C . \"Company\" ]"
                                   << "华信" << QStringList();
    // DATE and TIME take the clock fixed in expressions(), 2026-12-05 08:09:10, printed as a date
    // and as hours, minutes and seconds.
    QTest::newRow("date") << "打印日期[DATE]"
                          << "打印日期2026-12-05" << QStringList();
    QTest::newRow("time, any case") << "[time]"
                                    << "08:09:10" << QStringList();
    QTest::newRow("sum") << "[SUM(<S.\"number\">,MasterData1)]"
                         << "3.5" << QStringList();
    QTest::newRow("sum, names in any case") << "[sum(<s.\"NUMBER\">, masterdata1)]"
                                            << "3.5" << QStringList();
    // An unknown field prints nothing while the text around it stays, and the whole bracketed
    // expression, exactly as written, is reported.
    QTest::newRow("unknown field") << "a[C.\"Nope\"]b"
                                   << "ab" << QStringList{"[C.\"Nope\"]"};
    QTest::newRow("unknown set") << "[X.\"Company\"]"
                                 << "" << QStringList{"[X.\"Company\"]"};
    QTest::newRow("sum over unknown band") << "[SUM(<S.\"number\">,Other)]"
                                           << "" << QStringList{"[SUM(<S.\"number\">,Other)]"};
    // Brackets holding no recognised expression are copied as they are and not reported; a lone
    // "[" at the end stays too.
    QTest::newRow("brackets without an expression") << "[备注] ["
                                                    << "[备注] [" << QStringList();
    // 12.5 prints without trailing zeros and 3.0 as "3"; the next rows show a QDate and an ISO
    // date-time string both printing as the date alone.
    QTest::newRow("number without trailing zeros") << "[S.\"price\"]"
                                                   << "12.5" << QStringList();
    QTest::newRow("whole number") << "[S.\"whole\"]"
                                  << "3" << QStringList();
    QTest::newRow("date field") << "[B.\"saledate\"]"
                                << "2026-12-01" << QStringList();
    QTest::newRow("date stored as text") << "[B.\"stamp\"]"
                                         << "2026-12-02" << QStringList();
    // The field exists with a null value: it prints empty but, unlike a missing key, is not
    // reported as unknown.
    QTest::newRow("null field") << "<[B.\"empty\"]>"
                                << "<>" << QStringList();
    QTest::newRow("page numbers") << "第[Page]页 共[pages]页"
                                  << "第3页 共7页" << QStringList();
    // An & directly before a page expression is dropped as a joiner; before a bracket that is not
    // an expression it stays, as the next row shows.
    QTest::newRow("page numbers joined by &") << "第&[Page]页 共&[Pages]页"
                                              << "第3页 共7页" << QStringList();
    QTest::newRow("& before plain brackets stays") << "A&[备注]"
                                                   << "A&[备注]" << QStringList();
    // COUNT takes only a band name; like the other aggregates its value comes from the scope's
    // totals, here 4, and an unknown band is reported whole.
    QTest::newRow("count") << "[COUNT(MasterData1)]"
                           << "4" << QStringList();
    QTest::newRow("average, any case") << "[avg(<S.\"number\">,MasterData1)]"
                                       << "0.875" << QStringList();
    QTest::newRow("min and max")
        << "[MIN(<S.\"number\">,MasterData1)]-[MAX(<S.\"number\">,MasterData1)]"
        << "0.5-2" << QStringList();
    QTest::newRow("count of an unknown band") << "[COUNT(Other)]"
                                              << "" << QStringList{"[COUNT(Other)]"};
}

// Fills one scope with a text, numbers, a date, a date stored as text and a null field, plus the
// five aggregates over MasterData1, then compares both the expansion and the list of unknowns.
void TestReportEngine::expressions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, unknown);
    Clock::setFixed(QDateTime(QDate(2026, 12, 5), QTime(8, 9, 10)));
    MapScope scope;
    scope.fields.insert("c.company", QStringLiteral("华信"));
    scope.fields.insert("s.price", 12.5);
    scope.fields.insert("s.whole", 3.0);
    scope.fields.insert("b.saledate", QDate(2026, 12, 1));
    scope.fields.insert("b.stamp", QStringLiteral("2026-12-02T00:00:00.000"));
    scope.fields.insert("b.empty", QVariant());
    scope.totals.insert("sum|s|number|masterdata1", 3.5);
    scope.totals.insert("count|||masterdata1", 4.0);
    scope.totals.insert("avg|s|number|masterdata1", 0.875);
    scope.totals.insert("min|s|number|masterdata1", 0.5);
    scope.totals.insert("max|s|number|masterdata1", 2.0);
    QStringList seen;
    // The third argument collects the unknown expressions; formats() passes nullptr when it does
    // not need them.
    QCOMPARE(ReportExpression::expand(text, scope, &seen), expected);
    QCOMPARE(seen, unknown);
}

void TestReportEngine::unreadableTemplates_data()
{
    QTest::addColumn<QByteArray>("content");
    // Nine bytes beginning with a zero and a control byte, so the file is not XML at all; the
    // explicit length keeps the embedded zero in the array.
    QTest::newRow("not xml") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("another root") << QByteArray("<other/>");
    // Well-formed start but cut off inside a text element, so the parser meets the end of input.
    QTest::newRow("cut short") << QByteArray("<report><band type=\"masterData\"><text>");
    // A known root but a band type the reader does not accept, which fails the whole file.
    QTest::newRow("unknown band type") << QByteArray("<report><band type=\"x\"/></report>");
}

void TestReportEngine::unreadableTemplates()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.fr3");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The template gets a band first so the test can see that a failed load() leaves it empty
    // rather than holding earlier or half-read content.
    ReportTemplate t;
    t.bands << ReportBand{};
    QString error;
    // load() must return false, give a message, and clear the template, checked in that order
    // below.
    QVERIFY(!TemplateXml::load(path, &t, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(t.isEmpty());
    // Laid out, it is one empty page, not a crash.
    const ReportDocument doc = ReportRenderer(t, ReportData{}).run();
    // Rendering the emptied template with no data yields exactly one page with no items.
    QCOMPARE(doc.pages.size(), 1);
    QVERIFY(doc.pages[0].items.isEmpty());
}

void TestReportEngine::templateRoundTrip()
{
    ReportTemplate t;
    // Page fields: width 210, height 297, a flag, four margins, two columns and a last value; with
    // the flag true the page reads back as 297 by 210, so the flag swaps width and height.
    t.page = {210, 297, true, 5, 6, 7, 8, 2, 95};
    ReportBand band;
    band.type = ReportBand::Type::MasterData;
    band.name = "MasterData1";
    band.height = 12.5;
    band.dataSet = "Bj";
    band.newPageAfterRow = true;
    ReportObject text;
    text.name = "Memo_BigMoney";
    text.rect = QRectF(1.5, 2, 30, 6);
    // Text with XML special characters, nested quotes, an expression and a newline, all of which
    // must survive escaping in write() and read().
    text.text = QStringLiteral("合计 <&> \"[S.\"x\"]\"\n第二行");
    text.family = "Arial";
    text.fontSize = 11.5;
    text.bold = true;
    text.italic = true;
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.frame = true;
    text.stretch = true;
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.name = "Box";
    box.rect = QRectF(0, 0, 40, 8);
    box.borders = ReportObject::Left | ReportObject::Bottom;
    box.fill = QColor(200, 200, 200);
    box.lineWidth = 0.4;
    ReportObject picture;
    picture.kind = ReportObject::Kind::Picture;
    picture.name = "Logo";
    picture.rect = QRectF(0, 0, 20, 10);
    // Binary picture bytes including a zero byte; the explicit length 17 keeps them all, and the
    // round trip must return them byte for byte.
    picture.image = QByteArray("\x89PNG\r\n\x1a\n\x00\x01binary", 17);
    picture.imageFile = "logo.png";
    ReportObject code;
    code.kind = ReportObject::Kind::Barcode;
    code.name = "Code";
    code.rect = QRectF(0, 0, 30, 30);
    code.barcode = ReportObject::Barcode::QrCode;
    code.text = "[B.\"BillCode\"]";
    code.format = "#,##0.00";
    code.underline = true;
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    // A line keeps its two end points as the corners of rect; this one runs across at y 6 mm.
    line.rect = QRectF(QPointF(0, 6), QPointF(190, 6));
    line.lineWidth = 0.5;
    // Object order in the band is text, line, box, picture, code, so they read back at indices 0
    // to 4.
    band.objects << text << line << box << picture << code;
    ReportBand group;
    group.type = ReportBand::Type::GroupHeader;
    group.name = "GroupHeader1";
    group.condition = "[S.\"Product\"]";
    ReportBand footer;
    footer.type = ReportBand::Type::PageFooter;
    footer.name = "PageFooter1";
    t.bands << group << band << footer;

    // Writing, reading and writing again must give identical bytes, so nothing that write() emits
    // is lost or changed by read().
    const QByteArray xml = TemplateXml::write(t);
    ReportTemplate back;
    QString error;
    QVERIFY2(TemplateXml::read(xml, &back, &error), qPrintable(error));
    QCOMPARE(TemplateXml::write(back), xml);
    QCOMPARE(back.page.size(), QSizeF(297, 210));
    QCOMPARE(back.page.columns, 2);
    QCOMPARE(back.bands.size(), 3);
    QCOMPARE(back.bands[0].condition, group.condition);
    // Dropping the group band shifts the list so bands[0] is the master band and bands[1] the page
    // footer.
    back.bands.removeFirst();
    QCOMPARE(back.bands[0].dataSet, QStringLiteral("Bj"));
    QVERIFY(back.bands[0].newPageAfterRow);
    QCOMPARE(back.bands[1].type, ReportBand::Type::PageFooter);
    const ReportObject &b = back.bands[0].objects[2];
    QCOMPARE(b.kind, ReportObject::Kind::Rect);
    // sides() gives the border flags as an int; only Left and Bottom were set.
    QCOMPARE(b.sides(), int(ReportObject::Left | ReportObject::Bottom));
    QCOMPARE(b.fill, box.fill);
    QCOMPARE(b.lineWidth, 0.4);
    const ReportObject &p = back.bands[0].objects[3];
    QCOMPARE(p.kind, ReportObject::Kind::Picture);
    QCOMPARE(p.image, picture.image);
    QCOMPARE(p.imageFile, picture.imageFile);
    const ReportObject &c = back.bands[0].objects[4];
    QCOMPARE(c.kind, ReportObject::Kind::Barcode);
    QCOMPARE(c.barcode, ReportObject::Barcode::QrCode);
    QCOMPARE(c.text, code.text);
    QCOMPARE(c.format, code.format);
    QVERIFY(c.underline);
    const ReportObject &o = back.bands[0].objects[0];
    QCOMPARE(o.text, text.text);
    QCOMPARE(o.rect, text.rect);
    QCOMPARE(o.align, text.align);
    QCOMPARE(o.fontSize, 11.5);
    QVERIFY(o.bold && o.italic && o.frame && o.stretch);
    // Off by default, and not written then: templates without it stay as they were.
    for (const char *attribute :
         {"stretch", "underline", "borders", "fill", "format", "file", "symbology", "condition"})
        QVERIFY2(!TemplateXml::write(smallTemplate()).contains(attribute), attribute);
    // smallTemplate() sets no stretch, so after a round trip its first text reads back with
    // stretch off.
    ReportTemplate plain;
    QVERIFY(TemplateXml::read(TemplateXml::write(smallTemplate()), &plain));
    QVERIFY(!plain.bands[0].objects[0].stretch);
    QCOMPARE(back.bands[0].objects[1].kind, ReportObject::Kind::Line);
    QCOMPARE(back.bands[0].objects[1].rect, line.rect);
}

void TestReportEngine::shippedTemplatesOnlyWhenMissing()
{
    QTemporaryDir home;
    const QString dir = home.filePath("Reports");
    QVERIFY(QDir().mkpath(dir));
    const QString mine = QDir(dir).filePath("frx_CUST.fr3");
    QFile f(mine);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An office's own customer template that installation must leave untouched.
    f.write("<report><!-- mine --></report>");
    f.close();

    ReportLibrary library(dir);
    const QStringList written = library.installMissing();
    // Six shipped templates are written and none over the existing file; the second call finds
    // nothing missing and writes nothing.
    QCOMPARE(written.size(), 6);
    QVERIFY(!written.contains(mine));
    QFile again(mine);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("<report><!-- mine --></report>"));
    QVERIFY(library.installMissing().isEmpty());

    // Every shipped template reads, and the bill layouts carry the amount memo.
    QCOMPARE(library.loadAll(), QStringList());
    // The bill layouts carry the amount in words with the figure it spells beside it, and the
    // fees that make up that figure.
    for (const char *name : {"frx_Bills", "frx_dz"}) {
        // find() returns a pointer to the loaded entry; tpl() gives its template by reference, and
        // the memo is looked up by object name.
        ReportTemplate &t = library.find(name)->tpl();
        const ReportObject *memo = t.findObject("Memo_BigMoney");
        QVERIFY2(memo, name);
        QStringList shown;
        const ReportObject *total = nullptr;
        for (const ReportBand &band : t.bands)
            for (const ReportObject &o : band.objects) {
                shown << o.text;
                // The figure is the object whose text is exactly [B."hj"]; below, it must share
                // the memo's top and start at or right of the memo's right edge, so it sits beside
                // the words on the same line.
                if (o.text == QLatin1String("[B.\"hj\"]"))
                    total = &o;
            }
        QVERIFY2(total, name);
        QCOMPARE(total->rect.top(), memo->rect.top());
        QVERIFY(total->rect.left() >= memo->rect.right());
        // Each fee label and each fee field must appear as the full text of some object in the
        // layout.
        for (const char *text :
             {"费用合计", "包装费", "提货费", "保价费", "杂费", "[B.\"baozhuang\"]",
              "[B.\"tihuo\"]", "[B.\"baojia\"]", "[B.\"zafei\"]"})
            QVERIFY2(shown.contains(QString::fromUtf8(text)), text);
    }
    // The envelope template has a page of 220 by 200 mm.
    QVERIFY(library.find("FRX_ENVELOP")->tpl().page.size() == QSizeF(220, 200));
}

// A file still as an earlier version shipped it gets the newer template; one the office
// changed, even by a byte, stays.
void TestReportEngine::outdatedShippedTemplatesReplaced()
{
    // K7_FIRST_BILL_LAYOUT names a file with the bill layout as first shipped; its bytes are what
    // an untouched older install holds.
    QFile first(QStringLiteral(K7_FIRST_BILL_LAYOUT));
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray old = first.readAll();
    QTemporaryDir home;
    const QString dir = home.filePath("Reports");
    QVERIFY(QDir().mkpath(dir));
    // Returns true only when the file opened and every byte of the array was written.
    const auto put = [&](const char *file, const QByteArray &bytes) {
        QFile f(QDir(dir).filePath(file));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // A copy changed in one title only, which counts as an office's own edit and must be kept.
    QByteArray redesigned = old;
    redesigned.replace("销售单", "我们的对账单");
    QVERIFY(put("frx_bj.fr3", old));
    QVERIFY(put("frx_bills.fr3", old));
    QVERIFY(put("frx_bills1.fr3", redesigned));
    // Not a shipped bill layout for the customer sheet, whatever its bytes.
    QVERIFY(put("frx_CUST.fr3", old));

    ReportLibrary library(dir);
    const QStringList written = library.installMissing();
    // Files still equal to the old bytes are rewritten and their paths returned; the edited file
    // and the customer sheet are not in the list.
    QVERIFY(written.contains(QDir(dir).filePath("frx_bj.fr3")));
    QVERIFY(written.contains(QDir(dir).filePath("frx_bills.fr3")));
    QVERIFY(!written.contains(QDir(dir).filePath("frx_bills1.fr3")));
    QVERIFY(!written.contains(QDir(dir).filePath("frx_CUST.fr3")));
    QCOMPARE(library.loadAll(), QStringList());
    // Collects every object text of the template found under the given name.
    const auto texts = [&](const char *name) {
        QStringList out;
        for (const ReportBand &b : library.find(name)->tpl().bands)
            for (const ReportObject &o : b.objects)
                out << o.text;
        return out;
    };
    QVERIFY(texts("frx_bj").contains(QStringLiteral("报价单")));
    QVERIFY(texts("frx_Bills").contains(QStringLiteral("请款单")));
    // The template found as frx_dz comes from the kept frx_bills1.fr3, so the edited title shows;
    // frx_cust still holds the old layout's title text.
    QVERIFY(texts("frx_dz").contains(QStringLiteral("我们的对账单")));
    QVERIFY(texts("frx_cust").contains(QStringLiteral("销售单")));
    // Once replaced, a second install finds nothing outdated or missing.
    QVERIFY(library.installMissing().isEmpty());
}

void TestReportEngine::stretchedBands_data()
{
    // Columns: the product text for the rows, whether the note stretches, the page columns, and
    // whether the long rows must grow.
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("grows");
    // 48 characters: Product_Specific holds 50.
    const QString longText = QStringLiteral("很长的货物说明，").repeated(6);
    QTest::newRow("long text, stretching") << longText << true << 1 << true;
    QTest::newRow("long text, stretching, two columns") << longText << true << 2 << true;
    QTest::newRow("long text, not stretching") << longText << false << 1 << false;
    QTest::newRow("short text, stretching") << QStringLiteral("短") << true << 1 << false;
    QTest::newRow("empty text, stretching") << QString() << true << 1 << false;
}

void TestReportEngine::stretchedBands()
{
    QFETCH(QString, product);
    QFETCH(bool, stretch);
    QFETCH(int, columns);
    QFETCH(bool, grows);
    // Across two columns, the first column's rows stay short.
    ReportData::Table table{{"Product_Specific", "Number"}, {}};
    // Each row gives a Product_Specific text and Number 1.25; with two columns the even rows get
    // the short text, so only odd rows may grow.
    for (int i = 0; i < 10; ++i)
        table.rows << QVector<QVariant>{columns == 2 && i % 2 == 0 ? QStringLiteral("短") : product,
                                        1.25};
    ReportData data;
    data.add("S", table);

    ReportTemplate t;
    // Page 210 by 100 with 5 mm margins: 90 mm between them, of which the 10 mm footer takes its
    // share, leaving room for twelve 7 mm rows, so ten unstretched rows fit on one page.
    t.page = {210, 100, false, 5, 5, 5, 5, columns, 0};
    ReportObject note;
    note.name = "Note";
    note.text = "[S.\"Product_Specific\"]";
    note.rect = QRectF(0, 0, 30, 6);
    note.stretch = stretch;
    // Number copies the note's settings but never stretches; it must stay 6 mm high even when its
    // band grows.
    ReportObject number = note;
    number.name = "Number";
    number.text = "[S.\"Number\"]";
    number.rect = QRectF(50, 0, 20, 6);
    number.stretch = false;
    // A line at 6 mm, the note's bottom, which must follow the note when it grows.
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = "Under";
    line.rect = QRectF(QPointF(0, 6), QPointF(190, 6));
    ReportObject foot = number;
    foot.name = "Foot";
    foot.text = QStringLiteral("页脚");
    foot.rect = QRectF(0, 0, 40, 8);
    t.bands << ReportBand{ReportBand::Type::MasterData, "MasterData1", 7, "S", false,
                          {note, number, line}}
            << ReportBand{ReportBand::Type::PageFooter, "PageFooter1", 10, {}, false, {foot}};

    const ReportDocument doc = ReportRenderer(t, data).run();
    QCOMPARE(doc.problems, QStringList());
    // The lowest a row may reach: the 100 mm page minus the 5 mm bottom margin and the 10 mm
    // footer, 85 mm.
    const double limit = 100 - 5 - 10;
    int notes = 0;
    for (const PlacedPage &page : doc.pages) {
        QList<PlacedItem> rows, lines;
        for (const PlacedItem &i : page.items) {
            if (i.name == "Note")
                rows << i;
            if (i.name == "Under")
                lines << i;
            if (i.name == "Number")
                QCOMPARE(i.rect.height(), 6.0);
        }
        // Every note placed on a page has its line on the same page.
        QCOMPARE(lines.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const QRectF rect = rows[r].rect;
            // A note is taller than 6 mm only when it holds the long text and stretching is on;
            // short and empty texts keep their height.
            QCOMPARE(rect.height() > 6.0, grows && rows[r].text == product);
            // The line's y follows the grown note's bottom rather than staying at its template
            // position.
            QCOMPARE(lines[r].line.y1(), rect.bottom());
            // The band keeps its room under the note, and nothing runs into the footer.
            if (columns == 1 && r + 1 < rows.size())
                QCOMPARE(rows[r + 1].rect.top(), rect.bottom() + 1);
            // The note's bottom plus the 1 mm the 7 mm band leaves under the 6 mm note stays above
            // the footer, with a tolerance for rounding.
            QVERIFY(rect.bottom() + 1 <= limit + 1e-6);
        }
        notes += int(rows.size());
    }
    // All ten rows are placed, each once, over however many pages.
    QCOMPARE(notes, 10);
    // Ten rows of 7 mm fit one page; grown, they need more.
    QCOMPARE(doc.pages.size() > 1, grows);
}

void TestReportEngine::formats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thousands, two decimals") << QVariant(1234567.891) << "#,##0.00"
                                             << "1,234,567.89";
    QTest::newRow("negative") << QVariant(-1234.5) << "#,##0.00"
                              << "-1,234.50";
    // -0.004 rounds to 0.00, and the sign is dropped rather than printing -0.00.
    QTest::newRow("rounds to zero without a sign") << QVariant(-0.004) << "0.00"
                                                   << "0.00";
    // 897.68 under #,##0 rounds to 898, not 897.
    QTest::newRow("no decimals") << QVariant(897.68) << "#,##0"
                                 << "898";
    QTest::newRow("short number, thousands") << QVariant(12.5) << "#,##0.00"
                                             << "12.50";
    QTest::newRow("whole number") << QVariant(5) << "0.00"
                                  << "5.00";
    // A string that parses as a number is formatted as one; "abc" below does not and passes
    // through unchanged.
    QTest::newRow("number stored as text") << QVariant(QStringLiteral("1234.5")) << "#,##0.0"
                                           << "1,234.5";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 1)) << QStringLiteral("yyyy年M月d日")
                          << QStringLiteral("2026年12月1日");
    QTest::newRow("date stored as text")
        << QVariant(QStringLiteral("2026-12-02T08:00:00")) << "yyyy/MM/dd"
        << "2026/12/02";
    QTest::newRow("text under a number format") << QVariant(QStringLiteral("abc")) << "0.00"
                                                << "abc";
    // A number under a date pattern prints as it would with no format; an invalid QVariant prints
    // empty, and an empty pattern leaves 2.5 as it is.
    QTest::newRow("number under a date format") << QVariant(3.5) << "yyyy"
                                                << "3.5";
    QTest::newRow("empty") << QVariant() << "0.00"
                           << "";
    QTest::newRow("no format") << QVariant(2.50) << ""
                               << "2.5";
    // Templates written with the older letters: mm is the month, nn the minutes, and mm
    // right after the hours the minutes too.
    const QVariant at(QDateTime(QDate(2026, 12, 1), QTime(8, 7, 5)));
    // mm is the month here because no hours come before it.
    QTest::newRow("old letters: yyyy-mm-dd") << at << "yyyy-mm-dd"
                                             << "2026-12-01";
    QTest::newRow("old letters: hh:nn:ss") << at << "hh:nn:ss"
                                           << "08:07:05";
    // In yyyy-mm-dd hh:mm the first mm gives month 12 and the second, right after hh, gives
    // minutes 07.
    QTest::newRow("old letters: mm after hours") << at << "yyyy-mm-dd hh:mm"
                                                 << "2026-12-01 08:07";
    // Capital YYYY, MM and DD read as the lowercase letters do.
    QTest::newRow("old letters in capitals") << at << "YYYY/MM/DD"
                                             << "2026/12/01";
    // Quoted text is copied as it is, and a single m gives the month without padding, 12.
    QTest::newRow("quoted text as written") << at << "yyyy'年'm'月'"
                                            << "2026年12月";
    // A date-time string with a space between date and time still gives its time for hh:nn.
    QTest::newRow("time of a date stored as text")
        << QVariant(QStringLiteral("2026-12-02 14:30:00")) << "yyyy-mm-dd hh:nn"
        << "2026-12-02 14:30";
}

void TestReportEngine::formats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // format() is checked directly, then through expand(), whose fourth argument applies the
    // pattern to the field's value; both must agree.
    QCOMPARE(ReportExpression::format(value, pattern), expected);
    // The same through a text's expression.
    MapScope scope;
    scope.fields.insert("b.x", value);
    QCOMPARE(ReportExpression::expand("<[B.\"x\"]>", scope, nullptr, pattern),
             u'<' + expected + u'>');
}

void TestReportEngine::aggregates_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("expected");
    // Values: 1.0, the int 2, the text "3.5", a null and "x". SUM adds what reads as a number, 1 +
    // 2 + 3.5 = 6.5; COUNT counts all five rows; MIN gives 1 and MAX 3.5.
    const QVariantList mixed{1.0, 2, QStringLiteral("3.5"), QVariant(), QStringLiteral("x")};
    QTest::newRow("sum skips what is not a number") << "SUM" << mixed << QVariant(6.5);
    QTest::newRow("count counts every row") << "count" << mixed << QVariant(5.0);
    // The null is left out of the divisor: (1 + 2) / 2 = 1.5.
    QTest::newRow("average of the numbers")
        << "AVG" << QVariantList{1.0, 2.0, QVariant()} << QVariant(1.5);
    QTest::newRow("min") << "MIN" << mixed << QVariant(1.0);
    QTest::newRow("max") << "MAX" << mixed << QVariant(3.5);
    QTest::newRow("negative min") << "MIN" << QVariantList{-2.0, 5.0} << QVariant(-2.0);
    // With no numbers AVG and MAX give an invalid QVariant, while SUM gives 0.
    QTest::newRow("average of nothing") << "AVG" << QVariantList{} << QVariant();
    QTest::newRow("max of empty values") << "MAX" << QVariantList{QVariant()} << QVariant();
    QTest::newRow("sum of nothing") << "SUM" << QVariantList{} << QVariant(0.0);
}

void TestReportEngine::aggregates()
{
    QFETCH(QString, function);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, expected);
    // An optional that is empty only for an unknown function, as MEDIAN shows below; for a known
    // one the value inside may be invalid when there is nothing to compute.
    const std::optional<QVariant> v = ReportExpression::aggregate(function, values);
    QVERIFY(v);
    QCOMPARE(v->isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(v->toDouble(), expected.toDouble());
    QVERIFY(!ReportExpression::aggregate("MEDIAN", values));
}

void TestReportEngine::pageNumbers_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::newRow("footer of a fixed height") << false;
    // A stretching footer makes the renderer lay out twice, as cancelAtAPage() hears; both ways
    // must number the pages alike.
    QTest::newRow("stretching footer: laid out twice") << true;
}

namespace {

// Thirty rows "n" of 10 mm on 100 mm high pages, a footer "第[Page]页 共[Pages]页" on each.
ReportTemplate thirtyNumberedRows(ReportData &data, bool stretchedFooter)
{
    // One column n holding 0 to 29, so each row's text is its own index.
    ReportData::Table rows{{"n"}, {}};
    for (int i = 0; i < 30; ++i)
        rows.rows << QVector<QVariant>{i};
    data.add("S", rows);
    ReportTemplate t;
    // Page 210 by 100, 5 mm margins, one column, and an unused last field of 0.
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    ReportObject foot =
        textObject("Foot", QStringLiteral("第[Page]页 共[Pages]页"), QRectF(0, 0, 60, 8));
    foot.stretch = stretchedFooter;
    t.bands << ReportBand{ReportBand::Type::MasterData,
                          "MasterData1",
                          10,
                          "S",
                          false,
                          {textObject("Row", "[S.\"n\"]", QRectF(0, 0, 20, 10))}}
            << ReportBand{ReportBand::Type::PageFooter, "PageFooter1", 8, {}, false, {foot}};
    return t;
}

} // namespace

// Thirty rows of 10 mm on a page with room for fewer: each footer names its page and the count.
void TestReportEngine::pageNumbers()
{
    QFETCH(bool, stretch);
    ReportData data;
    const ReportTemplate t = thirtyNumberedRows(data, stretch);
    const ReportDocument doc = ReportRenderer(t, data).run();
    const int pages = int(doc.pages.size());
    QCOMPARE(pages, 4); // 80 mm of room: eight rows a page
    // With eight rows a page, 30 rows take 8, 8, 8 and 6 over four pages, and every footer, the
    // first included, already names the total 4.
    const QList<QStringList> feet = textsNamed(doc, "Foot");
    for (int p = 0; p < pages; ++p)
        QCOMPARE(feet[p], QStringList{QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages)});
    // The fourth page holds the last six rows, 24 to 29.
    QCOMPARE(textsNamed(doc, "Row")[3], (QStringList{"24", "25", "26", "27", "28", "29"}));
}

// A master band's texts read their row; a field its set does not have prints nothing and is
// named among the problems once, as are fields of another set.
void TestReportEngine::rowFieldsKnownAndUnknown()
{
    ReportData::Table rows{{"n"}, {}};
    for (int i = 0; i < 3; ++i)
        rows.rows << QVector<QVariant>{i};
    ReportData data;
    data.add("S", rows);
    // A second set R with a single row, read by a band bound to S.
    data.add("R", ReportData::Table{{"Company"}, {{QStringLiteral("澜舟")}}});
    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    // Mixes a known and an unknown field of the band's own set with a known and an unknown field
    // of R.
    const QString text = "[S.\"n\"]-[S.\"nope\"]-[R.\"Company\"][R.\"nope\"]";
    t.bands << ReportBand{ReportBand::Type::MasterData,
                          "MasterData1",
                          10,
                          "S",
                          false,
                          {textObject("Row", text, QRectF(0, 0, 80, 10))}};
    const ReportDocument doc = ReportRenderer(t, data).run();
    // Three rows on one page: each reads its own n, the unknown fields print nothing, and R's
    // field gives its one row's Company.
    QCOMPARE(textsNamed(doc, "Row"),
             QList<QStringList>{(QStringList{QStringLiteral("0--澜舟"), QStringLiteral("1--澜舟"),
                                             QStringLiteral("2--澜舟")})});
    // Each unknown field is listed once though three rows used it, in the order the text names
    // them.
    QCOMPARE(doc.problems, (QStringList{"[S.\"nope\"]", "[R.\"nope\"]"}));
}

void TestReportEngine::cancelAtAPage_data()
{
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<int>("cancelAt"); // the answer that is 取消, from 1; 0: none
    QTest::addColumn<QList<int>>("heard");
    // One pass reports 1, 2, 3; a stretching footer makes a second pass that reports from 1 again,
    // and cancelling at the fifth answer stops it after its second report.
    QTest::newRow("not cancelled") << false << 0 << QList<int>{1, 2, 3};
    QTest::newRow("cancelled after two pages") << false << 2 << QList<int>{1, 2};
    QTest::newRow("cancelled after the first page") << false << 1 << QList<int>{1};
    QTest::newRow("laid out twice, not cancelled") << true << 0 << QList<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("cancelled in the second pass") << true << 5 << QList<int>{1, 2, 3, 1, 2};
}

// The four pages of pageNumbers() with a progress that answers 取消 at a given page: nothing
// half made comes out, and no problem claims the report was cut at its page limit.
void TestReportEngine::cancelAtAPage()
{
    QFETCH(bool, stretch);
    QFETCH(int, cancelAt);
    QFETCH(QList<int>, heard);
    ReportData data;
    const ReportTemplate t = thirtyNumberedRows(data, stretch);
    ReportRenderer renderer(t, data);
    QList<int> pagesDone;
    // Records each count and returns false on the cancelAt-th call, which asks the renderer to
    // stop; cancelAt 0 never matches, so the run completes.
    renderer.setProgress([&](int done) {
        pagesDone << done;
        return pagesDone.size() != cancelAt;
    });
    const ReportDocument doc = renderer.run();
    QCOMPARE(pagesDone, heard);
    QCOMPARE(doc.cancelled, cancelAt > 0);
    // A cancelled run keeps no pages, not even the ones finished, and adds no problem about a page
    // limit.
    QCOMPARE(doc.pages.size(), cancelAt > 0 ? 0 : 4);
    QCOMPARE(doc.problems, QStringList());
    if (cancelAt == 0)
        QCOMPARE(textsNamed(doc, "Foot").last(), QStringList{QStringLiteral("第4页 共4页")});
}

// Title once, then each group between its header and its footer with the group's totals,
// and the summary's totals over every row.
void TestReportEngine::groupsTitleAndSummary()
{
    ReportData::Table rows{{"Cat", "Amt"}, {}};
    // Rows already ordered by Cat: A with 1, 2, 3, B with 10, 20, C with 5.
    for (const auto &[cat, amt] : QList<QPair<QString, double>>{
             {"A", 1}, {"A", 2}, {"A", 3}, {"B", 10}, {"B", 20}, {"C", 5}})
        rows.rows << QVector<QVariant>{cat, amt};
    ReportData data;
    data.add("S", rows);
    // Five aggregates over MasterData1 joined by '|'; the same text in the group footer and the
    // summary gives group totals in one and report totals in the other.
    const QString totals = "[SUM(<S.\"Amt\">,MasterData1)]|[COUNT(MasterData1)]|"
                           "[AVG(<S.\"Amt\">,MasterData1)]|[MIN(<S.\"Amt\">,MasterData1)]|"
                           "[MAX(<S.\"Amt\">,MasterData1)]";
    ReportTemplate t;
    t.page = {210, 297, false, 10, 10, 10, 10, 1, 0};
    ReportBand header{ReportBand::Type::GroupHeader,
                      "GroupHeader1",
                      6,
                      {},
                      false,
                      {textObject("Head", QStringLiteral("组[S.\"Cat\"]"), QRectF(0, 0, 40, 6))}};
    // The condition makes a new group, with its header, each time S.Cat changes from one row to
    // the next.
    header.condition = "[S.\"Cat\"]";
    t.bands << ReportBand{ReportBand::Type::ReportTitle,
                          "ReportTitle1",
                          10,
                          {},
                          false,
                          {textObject("Title", QStringLiteral("标题"), QRectF(0, 0, 40, 10))}}
            << ReportBand{ReportBand::Type::PageHeader,
                          "PageHeader1",
                          6,
                          {},
                          false,
                          {textObject("Page", QStringLiteral("页眉"), QRectF(0, 0, 40, 6))}}
            << header
            << ReportBand{ReportBand::Type::MasterData,
                          "MasterData1",
                          6,
                          "S",
                          false,
                          {textObject("Row", "[S.\"Amt\"]", QRectF(0, 0, 20, 6))}}
            << ReportBand{ReportBand::Type::GroupFooter,
                          "GroupFooter1",
                          6,
                          {},
                          false,
                          {textObject("Foot", totals, QRectF(0, 0, 80, 6))}}
            << ReportBand{ReportBand::Type::Summary,
                          "Summary1",
                          6,
                          {},
                          false,
                          {textObject("Sum", totals, QRectF(0, 0, 80, 6))}};
    const ReportDocument doc = ReportRenderer(t, data).run();
    QCOMPARE(doc.problems, QStringList());
    QCOMPARE(doc.pages.size(), 1);
    // A: 6|3|2|1|3; B: 30|2|15|10|20; C: 5|1|5|5|5; over all six rows 41|6|6.8333|1|20, where 41 /
    // 6 prints with four decimals. The page header text is placed before the title.
    QCOMPARE(
        doc.texts(0),
        (QStringList{QStringLiteral("页眉"), QStringLiteral("标题"), QStringLiteral("组A"), "1",
                     "2", "3", "6|3|2|1|3", QStringLiteral("组B"), "10", "20", "30|2|15|10|20",
                     QStringLiteral("组C"), "5", "5|1|5|5|5", "41|6|6.8333|1|20"}));
    // Placed one under another, in that order.
    double y = 0;
    for (const PlacedItem &i : doc.pages[0].items) {
        // Each top is at or below the one placed before it, with a tolerance for rounding.
        QVERIFY2(i.rect.top() >= y - 1e-6, qPrintable(i.text));
        y = i.rect.top();
    }
}

void TestReportEngine::pageFooterStretches()
{
    ReportData::Table rows{{"n"}, {}};
    for (int i = 0; i < 20; ++i)
        rows.rows << QVector<QVariant>{i};
    ReportData data;
    data.add("S", rows);
    // A 108-character note in a 60 by 6 mm box that stretches, so it grows on every page; Under
    // starts at 6 mm in the same footer band, just below the note's template height.
    ReportObject note =
        textObject("Note", QStringLiteral("页脚说明文字很长，").repeated(12), QRectF(0, 0, 60, 6));
    note.stretch = true;
    ReportObject under = textObject("Under", QStringLiteral("签字"), QRectF(0, 6, 40, 6));
    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    t.bands << ReportBand{ReportBand::Type::MasterData,
                          "MasterData1",
                          5,
                          "S",
                          false,
                          {textObject("Row", "[S.\"n\"]", QRectF(0, 0, 20, 5))}}
            << ReportBand{
                   ReportBand::Type::PageFooter, "PageFooter1", 12, {}, false, {note, under}};
    const ReportDocument doc = ReportRenderer(t, data).run();
    int placed = 0;
    // For each page: the note has grown, the rows end above it, Under is pushed below it, and the
    // footer still ends inside the 5 mm bottom margin at 95 mm.
    for (const PlacedPage &page : doc.pages) {
        double rowsEnd = 0, noteTop = 0, noteBottom = 0, underTop = 0, underBottom = 0;
        for (const PlacedItem &i : page.items) {
            if (i.name == "Row") {
                rowsEnd = std::max(rowsEnd, i.rect.bottom());
                ++placed;
            } else if (i.name == "Note") {
                noteTop = i.rect.top();
                noteBottom = i.rect.bottom();
            } else if (i.name == "Under") {
                underTop = i.rect.top();
                underBottom = i.rect.bottom();
            }
        }
        QVERIFY(noteBottom - noteTop > 6);      // grown
        QVERIFY(rowsEnd <= noteTop + 1e-6);     // the rows stop above it
        QVERIFY(underTop >= noteBottom - 1e-6); // what is under it moves down
        QVERIFY(underBottom <= 100 - 5 + 1e-6); // and the footer still ends on the page
    }
    // All twenty rows are placed, each once, across the pages.
    QCOMPARE(placed, 20);
}

// A 250 mm band on 100 mm pages: its objects are spread over pages, each once and whole.
void TestReportEngine::bandTallerThanAPageSplits()
{
    ReportData::Table rows{{"n"}, {QVector<QVariant>{1}}};
    ReportData data;
    data.add("S", rows);
    ReportBand tall{ReportBand::Type::MasterData, "MasterData1", 250, "S", false, {}};
    // Twenty-five texts 7 mm high, with tops at 2, 12, ... 242 mm, fill the 250 mm band.
    for (int i = 0; i < 25; ++i)
        tall.objects << textObject(QStringLiteral("T%1").arg(i), QString::number(i),
                                   QRectF(0, i * 10 + 2, 30, 7));
    ReportTemplate t;
    // 90 mm between the margins less the 10 mm header leaves 80 mm a page for the band, so its 250
    // mm need at least three pages.
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    t.bands << ReportBand{ReportBand::Type::PageHeader,
                          "PageHeader1",
                          10,
                          {},
                          false,
                          {textObject("Head", QStringLiteral("页眉"), QRectF(0, 0, 40, 10))}}
            << tall
            << ReportBand{ReportBand::Type::Summary,
                          "Summary1",
                          6,
                          {},
                          false,
                          {textObject("End", QStringLiteral("完"), QRectF(0, 0, 40, 6))}};
    const ReportDocument doc = ReportRenderer(t, data).run();
    QVERIFY(doc.pages.size() >= 3);
    QStringList seen;
    for (const PlacedPage &page : doc.pages)
        for (const PlacedItem &i : page.items) {
            if (i.name.startsWith('T'))
                seen << i.text;
            // No item crosses the top or bottom margin, so no text is cut at a page break.
            QVERIFY2(i.rect.top() >= 5 - 1e-6 && i.rect.bottom() <= 95 + 1e-6, qPrintable(i.name));
            // The header fills 5 to 15 mm; everything else starts below it.
            if (i.name != "Head")
                QVERIFY2(i.rect.top() >= 15 - 1e-6, qPrintable(i.name)); // under the header
        }
    QStringList expected;
    for (int i = 0; i < 25; ++i)
        expected << QString::number(i);
    // Each text appears once and in the band's order.
    QCOMPARE(seen, expected);
    // The summary comes after the whole split band.
    QCOMPARE(allTexts(doc).last(), QStringLiteral("完"));
}

void TestReportEngine::pictures_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("fileThere");
    QTest::newRow("stored in the template") << true << false;
    QTest::newRow("from a file") << false << true;
    QTest::newRow("missing file") << false << false;
}

void TestReportEngine::pictures()
{
    QFETCH(bool, stored);
    QFETCH(bool, fileThere);
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.png");
    // The file exists only in the "from a file" row; the missing-file row points at the same path
    // with nothing there.
    if (fileThere)
        QVERIFY(red.save(file));
    ReportObject logo;
    logo.kind = ReportObject::Kind::Picture;
    logo.name = "Logo";
    logo.rect = QRectF(10, 5, 40, 20);
    if (stored)
        logo.image = png(red);
    else
        logo.imageFile = file;
    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 30, {}, false, {logo}};
    const ReportDocument doc = ReportRenderer(t, ReportData{}).run();
    // At 72 dpi the logo spans 15 to 55 mm across and 10 to 30 mm down the page, so its middle at
    // 35 mm by 20 mm is pixel (99, 57).
    const QImage page = PagePainter::image(doc.pages[0], 72);
    const QPoint middle(qRound((5 + 30) / 25.4 * 72), qRound((5 + 15) / 25.4 * 72));
    const bool shown = stored || fileThere;
    QCOMPARE(page.pixelColor(middle) == QColor(Qt::red), shown);
    // A picture that cannot be read draws nothing and adds one problem naming its file.
    QCOMPARE(doc.problems,
             shown ? QStringList() : QStringList{QStringLiteral("无法读取图片：") + file});
}

void TestReportEngine::rectangleSidesAndFill()
{
    ReportObject box;
    box.kind = ReportObject::Kind::Rect;
    box.name = "Box";
    box.rect = QRectF(0, 0, 50, 20);
    box.borders = ReportObject::Left | ReportObject::Bottom;
    box.fill = QColor(0, 0, 255);
    box.lineWidth = 1;
    box.text = QStringLiteral("不显示");
    ReportTemplate t;
    // Page 100 by 50 mm with 10 mm margins, so the box sits at 10 to 60 mm across and 10 to 30 mm
    // down.
    t.page = {100, 50, false, 10, 10, 10, 10, 1, 0};
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 30, {}, false, {box}};
    const ReportDocument doc = ReportRenderer(t, ReportData{}).run();
    QCOMPARE(doc.texts(0), QStringList{QString()}); // a rectangle shows no text
    const double k = 100 / 25.4;                    // 100 dpi
    const QImage page = PagePainter::image(doc.pages[0], 100);
    // Converts mm on the page to a pixel at 100 dpi.
    const auto at = [&](double x, double y) {
        return page.pixelColor(qRound(x * k), qRound(y * k));
    };
    QCOMPARE(at(35, 20), QColor(0, 0, 255));   // filled
    QCOMPARE(at(10, 20), QColor(Qt::black));   // left side
    QCOMPARE(at(35, 30), QColor(Qt::black));   // bottom side
    // 0.4 mm inside the top and right edges, where a 1 mm side would still be black, the fill
    // shows instead.
    QCOMPARE(at(35, 10.4), QColor(0, 0, 255)); // no top side
    QCOMPARE(at(59.6, 20), QColor(0, 0, 255)); // no right side
}

void TestReportEngine::barcodesDecode_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("symbol");
    // Each row: the symbology, the data it encodes, and the symbol name zbarimg prints before the
    // colon.
    QTest::newRow("Code 128, bill number")
        << int(ReportObject::Barcode::Code128) << "KH2026120100000123"
        << "CODE-128";
    QTest::newRow("QR, Chinese text")
        << int(ReportObject::Barcode::QrCode)
        << QStringLiteral("请款单 KH2026120100000123 897.68元") << "QR-Code";
    QTest::newRow("EAN-13, goods number") << int(ReportObject::Barcode::Ean13) << "6901234567892"
                                          << "EAN-13";
}

// The code is drawn from an expression over the data, painted into the page image and read
// back by a bar code reader.
void TestReportEngine::barcodesDecode()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QString, symbol);
    // Needs the zbarimg program to read the painted code back.
    K7_NEED_PROGRAM("zbarimg");
    ReportData sets;
    // A one-row set B whose BillCode the barcode's expression reads.
    sets.add("B", ReportData::Table{{"BillCode"}, {QVector<QVariant>{data}}});
    ReportObject code;
    code.kind = ReportObject::Kind::Barcode;
    code.name = "Code";
    code.barcode = ReportObject::Barcode(type);
    code.rect = QRectF(10, 5, 80, 30);
    code.text = "[B.\"BillCode\"]";
    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 40, {}, false, {code}};
    const ReportDocument doc = ReportRenderer(t, sets).run();
    QCOMPARE(doc.problems, QStringList());
    QTemporaryDir dir;
    const QString file = dir.filePath("code.png");
    // Painted at 300 dpi and saved as PNG for zbarimg, whose quiet output is one "symbol:data"
    // line per code found.
    QVERIFY(PagePainter::image(doc.pages[0], 300).save(file));
    int rc = -1;
    const QString out = PrintingTools::run("zbarimg", {"-q", file}, &rc);
    QCOMPARE(rc, 0);
    // Exactly one code is found, of the expected symbology, with the data as drawn.
    QCOMPARE(out.trimmed(), symbol + u':' + data);
}

void TestReportEngine::pdfTextIsWhatIsDrawn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    // Ideographs the CJK face shares with radicals, a bill number after Latin letters, amounts,
    // a character beyond the Basic Multilingual Plane.
    QTest::newRow("ideographs that are radicals too")
        << QStringLiteral("客户基础资料 户金高大门行口人民日长车马黄角") << false;
    QTest::newRow("bill number and amount")
        << QStringLiteral("单号 KH2026120100000123 金额 897.68") << false;
    QTest::newRow("bold bill number") << QStringLiteral("单号 KH2026120100000123") << true;
    // "fi" may be drawn as a ligature; the extracted text must still read the two letters.
    QTest::newRow("Latin") << QStringLiteral("Invoice No. 42, office fi") << false;
    QTest::newRow("ligature and bill number in one line")
        << QStringLiteral("office KH2026120100000123 file") << false;
    // Characters outside the BMP take surrogate pairs in a QString and must still come out of the
    // PDF whole.
    QTest::newRow("beyond the BMP") << QStringLiteral("𠮷野家 𩸽") << false;
    QTest::newRow("amount in words") << QStringLiteral("捌佰玖拾柒元陆角捌分") << true;
}

void TestReportEngine::pdfTextIsWhatIsDrawn()
{
    QFETCH(QString, text);
    QFETCH(bool, bold);
    K7_NEED_PROGRAM("pdftotext");
    K7_NEED_PROGRAM("pdffonts");
    PlacedItem item;
    // The item is 10 mm high at 10 mm down; the second line is moved 20 mm lower and starts with
    // its own text.
    item.rect = QRectF(10, 10, 180, 10);
    item.text = text;
    item.bold = bold;
    item.family = ReportTemplate::defaultFamily();
    item.fontSize = 12;
    item.align = Qt::AlignLeft | Qt::AlignVCenter;
    PlacedItem second = item;
    second.rect.translate(0, 20);
    second.text = QStringLiteral("第二行 ") + text;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("text.pdf");
    QString error;
    QVERIFY2(PagePainter::writePdf(onePage({item, second}), pdf, &error), qPrintable(error));
    QStringList lines;
    // pdftotext output is split into lines, trimmed and blank lines dropped; it must equal the two
    // drawn texts in order.
    for (const QString &line : PrintingTools::pdfText(pdf).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    QCOMPARE(lines, (QStringList{text, second.text}));
    const auto fonts = PrintingTools::pdfFonts(pdf);
    QVERIFY(!fonts.isEmpty());
    // Every font in the PDF must be embedded.
    for (const auto &[name, embedded] : fonts)
        QVERIFY2(embedded, qPrintable(name));
}

// Texts repeated on a page and across pages, once bold: each page's text layer still reads as
// drawn, and the bold text keeps its own face.
void TestReportEngine::repeatedTextsOnPages()
{
    K7_NEED_PROGRAM("pdftotext");
    K7_NEED_PROGRAM("pdffonts");
    QList<PlacedItem> items;
    // The same text appears twice, plain at index 0 and bold at index 2, with a ligature line and
    // a line outside the BMP between and after.
    const QStringList texts{QStringLiteral("客户名称"), QStringLiteral("office KH2026 file"),
                            QStringLiteral("客户名称"), QStringLiteral("𠮷野家")};
    for (int i = 0; i < texts.size(); ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10 + 12 * i, 120, 10);
        item.text = texts[i];
        item.bold = i == 2;
        item.family = ReportTemplate::defaultFamily();
        item.fontSize = 12;
        item.align = Qt::AlignLeft | Qt::AlignVCenter;
        items << item;
    }
    ReportDocument doc = onePage(items);
    // The second page is a copy of the first with its first text changed, so it shares the other
    // texts.
    doc.pages << doc.pages[0];
    doc.pages[1].items[0].text = QStringLiteral("第二页");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("repeated.pdf");
    QString error;
    QVERIFY2(PagePainter::writePdf(doc, pdf, &error), qPrintable(error));
    // For each page, the letters pdftotext extracts must equal the letters drawn on it.
    for (int p = 0; p < doc.pages.size(); ++p)
        QCOMPARE(PrintingTools::letters(PrintingTools::pdfText(pdf, p + 1)),
                 PrintingTools::drawnLetters(doc, p));
    QStringList faces;
    for (const auto &[name, embedded] : PrintingTools::pdfFonts(pdf))
        faces << name;
    // Exactly one font name contains Bold, and there are at least two faces, so the bold text does
    // not share the plain face.
    QVERIFY2(faces.filter(QStringLiteral("Bold")).size() == 1, qPrintable(faces.join(u' ')));
    QVERIFY2(faces.size() >= 2, qPrintable(faces.join(u' ')));
}

void TestReportEngine::exportsCancelledLeaveNoFile_data()
{
    QTest::addColumn<bool>("images");
    QTest::addColumn<int>("cancelAt"); // pages written when 取消 answers; 0: none
    QTest::newRow("PDF") << false << 0;
    QTest::newRow("PDF cancelled after page 2") << false << 2;
    QTest::newRow("images") << true << 0;
    QTest::newRow("images cancelled after page 2") << true << 2;
}

// A three-page document written as PDF or as images with a progress that may answer 取消:
// the pages are heard one by one, and a cancel leaves no file behind.
void TestReportEngine::exportsCancelledLeaveNoFile()
{
    QFETCH(bool, images);
    QFETCH(int, cancelAt);
    ReportDocument doc;
    // Three pages of 100 by 60 mm, each with one text naming its page.
    for (int i = 0; i < 3; ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10, 80, 10);
        item.text = QStringLiteral("第%1页").arg(i + 1);
        item.family = ReportTemplate::defaultFamily();
        doc.pages << PlacedPage{QSizeF(100, 60), {item}};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(images ? "out.png" : "out.pdf");
    QList<int> heard;
    // Records each count and returns false once it equals cancelAt; 0 never matches.
    const auto progress = [&](int pages) {
        heard << pages;
        return pages != cancelAt;
    };
    QString error;
    const bool written = images ? PagePainter::writeImages(doc, path, 30, &error, progress)
                                : PagePainter::writePdf(doc, path, &error, progress);
    QCOMPARE(written, cancelAt == 0);
    QCOMPARE(heard, cancelAt == 0 ? (QList<int>{1, 2, 3}) : (QList<int>{1, 2}));
    QCOMPARE(error, cancelAt == 0 ? QString() : kExportCancelled);
    // A finished PDF is one file and finished images three, one per page; a cancel leaves the
    // directory empty, pages already written included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), cancelAt ? 0 : images ? 3 : 1);
}

// Generates main() running every private slot of TestReportEngine; the test functions defined
// below are declared in the class, so they run too.
QTEST_MAIN(TestReportEngine)
// The preview's 导出Excel: figures become numbers, codes with leading zeros stay as typed, a text
// longer than a cell holds is cut instead of lost, and a file that was there is replaced whole.
void TestReportEngine::sheetExportKeepsCodesAndLongTexts()
{
    // 40000 characters, more than one spreadsheet cell can hold.
    const QString longText(40000, QChar(u'运'));
    // Codes with leading zeros, figures, and the long text, one item each, placed one under
    // another.
    const QStringList texts{"010020", "12.5", "-3", "0.5", "00123", longText};
    ReportDocument doc;
    PlacedPage page{QSizeF(210, 297), {}};
    for (int i = 0; i < texts.size(); ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10 + 10 * i, 80, 8);
        item.text = texts[i];
        page.items << item;
    }
    doc.pages << page;
    QTemporaryDir dir;
    const QString path = dir.filePath("report.xlsx");
    // A file already at the path with other content, which the export must replace whole.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier export");
    old.close();
    QString error;
    QVERIFY2(SheetExport::writeXlsx(doc, path, &error), qPrintable(error));
    SheetData sheet;
    QVERIFY2(SheetReader::read(path, &sheet, &error), qPrintable(error));
    QStringList read;
    for (const QStringList &row : sheet.rows)
        read << row.value(0);
    // SheetReader takes the first row as headers, so the first text comes back as headers[0] and
    // is put in front again.
    read.prepend(sheet.headers.value(0));
    // The first five cells read back as typed, leading zeros included.
    QCOMPARE(read.mid(0, 5), texts.mid(0, 5));
    // 32767 characters is the most an xlsx cell holds; the text is cut to that many from its
    // start.
    QCOMPARE(read.value(5), longText.left(32767));
    // The written file can be read by the owner's group.
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadGroup);
}

// The web page shows what the printed page shows: lines, the framed sides, fills, a
// picture and a bar code as images, and a text's own line breaks.
void TestReportEngine::htmlCarriesWhatIsDrawn()
{
    K7_NEED_PROGRAM("zbarimg");
    ReportData sets;
    sets.add("B", ReportData::Table{{"BillCode"}, {QVector<QVariant>{QStringLiteral("KH2026")}}});
    // A two-line note framed on the left and bottom only, with a fill.
    ReportObject note = textObject("Note", QStringLiteral("第一行\n第二行"), QRectF(0, 0, 60, 12));
    note.borders = ReportObject::Left | ReportObject::Bottom;
    note.fill = QColor(255, 238, 200);
    ReportObject rule;
    rule.kind = ReportObject::Kind::Line;
    rule.name = "Rule";
    // A rule at y 14 mm from 0 to 150 mm in the band.
    rule.rect = QRectF(QPointF(0, 14), QPointF(150, 14));
    rule.lineWidth = 0.5;
    ReportObject code;
    code.kind = ReportObject::Kind::Barcode;
    code.name = "Code";
    // No barcode kind is set, and the code reads back below as CODE-128.
    code.rect = QRectF(70, 0, 80, 20);
    code.text = "[B.\"BillCode\"]";
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    ReportObject picture;
    picture.kind = ReportObject::Kind::Picture;
    picture.name = "Logo";
    picture.rect = QRectF(160, 0, 20, 10);
    picture.image = png(red);
    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, 1, 0};
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 30, {}, false,
                          {note, rule, code, picture}};
    const ReportDocument doc = ReportRenderer(t, sets).run();
    QCOMPARE(doc.problems, QStringList());
    QTemporaryDir dir;
    const QString path = dir.filePath("page.html");
    QString error;
    QVERIFY2(PagePainter::writeHtml(doc, path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());

    // The note's text must appear with its newline as written, not turned into a tag.
    const int at = int(html.indexOf(QStringLiteral("第一行\n第二行")));
    QVERIFY2(at > 0, qPrintable(html));
    // From the last "<div" before the note text up to the text, so the checks below look only at
    // the note's own tag and style.
    const QString noteTag =
        html.mid(html.lastIndexOf("<div", at), at - html.lastIndexOf("<div", at));
    QVERIFY(noteTag.contains("white-space:pre-wrap"));
    QVERIFY(noteTag.contains("border-left:") && noteTag.contains("border-bottom:"));
    QVERIFY(!noteTag.contains("border-top:") && !noteTag.contains("border-right:"));
    // The fill 255, 238, 200 appears as the hex colour ffeec8.
    QVERIFY(noteTag.contains("background:#ffeec8"));
    // The rule at 0 to 150 mm and y 14 in the band appears at 5 to 155 and y 19: the 5 mm margins
    // are added.
    QVERIFY2(html.contains(QRegularExpression(
                 "<line x1=\"5\" y1=\"19\" x2=\"155\" y2=\"19\"[^>]*stroke-width=\"0.5\"")),
             qPrintable(html));

    // Captures the base64 data of each PNG image embedded in the page.
    static const QRegularExpression image("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\"");
    QList<QImage> images;
    for (const QRegularExpressionMatch &m : image.globalMatch(html)) {
        QImage img;
        QVERIFY(img.loadFromData(QByteArray::fromBase64(m.captured(1).toLatin1()), "PNG"));
        images << img;
    }
    // Two images in the order the objects were placed: the bar code first, then the picture.
    QCOMPARE(images.size(), 2);
    // On white around it, as on paper.
    QImage paper(images[0].width() + 200, images[0].height() + 200, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(100, 100, images[0]);
    const QString barsFile = dir.filePath("bars.png");
    QVERIFY(paper.save(barsFile));
    int rc = -1;
    // Read as a Code 128 holding the bill code from set B.
    QCOMPARE(PrintingTools::run("zbarimg", {"-q", barsFile}, &rc).trimmed(),
             QStringLiteral("CODE-128:KH2026"));
    const QImage &logo = images[1];
    // The picture's middle pixel is still red.
    QCOMPARE(logo.pixelColor(logo.width() / 2, logo.height() / 2), QColor(Qt::red));
}

// The preview's 导出Excel read back by LibreOffice: codes arrive as they were printed, figures
// as numbers. One sheet holds every case (a row each), so LibreOffice starts once.
void TestReportEngine::sheetExportKeepsCodesAsTexts()
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        // In CI a missing LibreOffice fails the test; elsewhere the test is skipped.
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is missing: the k7 script installs libreoffice-calc-nogui");
        QSKIP("LibreOffice (soffice) is not installed");
    }
    // One sheet row: a label for the failure message, the value, whether it goes in the formatted
    // column, and the expected cell.
    struct Case
    {
        const char *what;
        QVariant value;
        bool money;   // shown under "0.00"
        QString read; // the cell as LibreOffice shows it
    };
    // Large figures must read back with every digit; texts keep leading and trailing zeros; money
    // under 0.00 rounds 2017.3776 to 2017.38, while 1.5 reads without the format's zeros.
    const QList<Case> cases{
        {"14-digit bill number", 10012026120001.0, false, "10012026120001"},
        {"12 digits", 123456789012.0, false, "123456789012"},
        {"leading zero", QStringLiteral("010020"), false, "010020"},
        {"text field with a figure", QStringLiteral("1.50"), false, "1.50"},
        {"amount is a number", 2017.3776, true, "2017.38"},
        {"number drops its zeros", 1.5, true, "1.5"},
        {"11 digits are a number", 12345678901.0, false, "12345678901"},
        {"negative", -3.0, false, "-3"},
    };
    ReportData::Table table{{"v", "m"}, {}};
    // Each case fills one column and leaves the other null, so each CSV line holds one value
    // beside an empty cell.
    for (const Case &c : cases)
        table.rows << (c.money ? QVector<QVariant>{QVariant(), c.value}
                               : QVector<QVariant>{c.value, QVariant()});
    ReportData data;
    data.add("S", table);
    ReportObject plain = textObject("V", "[S.\"v\"]", QRectF(0, 0, 60, 6));
    ReportObject money = textObject("M", "[S.\"m\"]", QRectF(0, 0, 60, 6));
    money.format = "0.00";
    ReportTemplate t;
    // No page is set, so the template's default page and margins apply.
    t.bands << ReportBand{
        ReportBand::Type::MasterData, "MasterData1", 6, "S", false, {plain, money}};
    const ReportDocument doc = ReportRenderer(t, data).run();
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.xlsx");
    QString error;
    QVERIFY2(SheetExport::writeXlsx(doc, path, &error), qPrintable(error));
    QProcess office;
    // A profile under the temporary directory gives LibreOffice its own user installation for this
    // run; it converts the xlsx to CSV into dir/csv.
    office.start(
        soffice,
        {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("profile")).toString(),
         "--headless", "--convert-to", "csv", "--outdir", dir.filePath("csv"), path});
    // Waits up to 180 seconds for the conversion to end.
    QVERIFY2(office.waitForFinished(180000), "soffice did not finish");
    QFile csv(dir.filePath("csv/sheet.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(office.readAllStandardError()));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // One CSV line per case, in the order of the rows.
    QCOMPARE(lines.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        // Quotes and commas are removed, dropping the separator beside the empty cell, so only the
        // value is compared.
        QString cell = lines[i].trimmed().remove(u'"');
        cell.remove(u',');
        QVERIFY2(cell == cases[i].read,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(cases[i].what), lines[i])));
    }
}

#include "tst_reportengine.moc"
