#include "amountinwords.h"
#include "banditem.h"
#include "billeditor.h"
#include "clock.h"
#include "customerfixture.h"
#include "customerlist.h"
#include "designerwindow.h"
#include "designitem.h"
#include "fakeseams.h"
#include "pagepainter.h"
#include "previewwindow.h"
#include "report.h"
#include "recordset.h"
#include "reportexpression.h"
#include "reportlibrary.h"
#include "reportrenderer.h"
#include "reportrunner.h"
#include "templatexml.h"

#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Fields by "set.field" in lower case; sums by "set.field.band".
class MapScope : public ReportScope
{
public:
    QHash<QString, QVariant> fields;
    QHash<QString, double> sums;

    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        const QString key = (set + u'.' + name).toLower();
        if (!fields.contains(key))
            return std::nullopt;
        return fields.value(key);
    }
    std::optional<QVariant> sum(const QString &set, const QString &name,
                                const QString &band) const override
    {
        const QString key = (set + u'.' + name + u'.' + band).toLower();
        if (!sums.contains(key))
            return std::nullopt;
        return QVariant(sums.value(key));
    }
};

const PlacedItem *itemNamed(const ReportDocument &doc, const QString &name)
{
    for (const PlacedPage &p : doc.pages)
        for (const PlacedItem &i : p.items)
            if (i.name == name)
                return &i;
    return nullptr;
}

QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (int i = 0; i < doc.pages.size(); ++i)
        out += doc.texts(i);
    return out;
}

// A bill of C01 with `lines` cargo lines, the own company's name, and the workspace's sets
// standing on C01 and its bill.
void addBill(CustomerFixture &f, int lines, double hj, const QString &note = QStringLiteral("加急"))
{
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("DELETE FROM Info"));
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO Info (Company, Address, Postcode) VALUES (?, ?, ?)",
                       {QStringLiteral("澜舟国际物流"), QStringLiteral("厦门市湖里区"), "361000"}));
    K7_VERIFY_SQL(db, exec("UPDATE T_sale SET SaleDate = ?, hj = ?, Note = ?, F_User = ? "
                           "WHERE BillCode = 'C01S'",
                           {QDate(2026, 12, 1), hj, note, QStringLiteral("收件公司")}));
    K7_VERIFY_SQL(db, exec("DELETE FROM T_SaleDetail"));
    for (int i = 0; i < lines; ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO T_SaleDetail (BillCode, Product, Number, SaleMoney) "
                               "VALUES ('C01S', ?, ?, ?)",
                               {QStringLiteral("货%1").arg(i + 1), 1.25, 10.5}));
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    QCOMPARE(f.data->Qry_BILL->value("BillCode").toString(), QStringLiteral("C01S"));
    ReportRunner::followCurrentBill(*f.data);
    QCOMPARE(f.data->Qry_billDetail->rowCount(), lines);
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    // The font maps some ideographs to radicals (舟 as ⾈, 角 as ⻆); read them back.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2EC6), QChar(0x89D2));
}

// Records what the screens asked to print.
class RecordingPrinter : public ReportPrinter
{
public:
    RecordingPrinter() { ReportPrinter::install(this); }
    ~RecordingPrinter() override { ReportPrinter::install(nullptr); }
    void preview(QWidget *, const QString &report, Lines lines) override
    {
        asked << QStringLiteral("preview %1 %2").arg(report).arg(int(lines));
    }
    void previewWithAmountInWords(QWidget *, const QString &report, Lines lines) override
    {
        asked << QStringLiteral("amount %1 %2").arg(report).arg(int(lines));
    }
    QStringList asked;
};

// A page header with one text, a master band over C with one text and an empty page footer.
ReportTemplate smallTemplate()
{
    ReportTemplate t;
    ReportObject title;
    title.name = "Title";
    title.text = QStringLiteral("标题");
    title.rect = QRectF(0, 0, 50, 8);
    ReportObject name = title;
    name.name = "Name";
    name.text = "[C.\"Company\"]";
    name.rect = QRectF(0, 0, 80, 6);
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 20, {}, false, {title}}
            << ReportBand{ReportBand::Type::MasterData, "MasterData1", 6, "C", false, {name}}
            << ReportBand{ReportBand::Type::PageFooter, "PageFooter1", 10, {}, false, {}};
    return t;
}

// The small template in a file of its own under `dir`.
Report smallReport(const QTemporaryDir &dir)
{
    Report r("small", dir.filePath("small.fr3"), QStringLiteral("小报表"));
    r.tpl() = smallTemplate();
    return r;
}

ReportTemplate savedTemplate(TFrm_Designer &d, const Report &r)
{
    ReportTemplate saved;
    if (!d.save() || !TemplateXml::load(r.file(), &saved))
        return {};
    return saved;
}

QList<ReportBand::Type> typesOf(const ReportTemplate &t)
{
    QList<ReportBand::Type> out;
    for (const ReportBand &b : t.bands)
        out << b.type;
    return out;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Clock::reset(); }
    void expressions_data();
    void expressions();
    void templateRoundTrip();
    void unreadableTemplates_data();
    void unreadableTemplates();
    void shippedTemplatesOnlyWhenMissing();
    void billWithAmountInWords();
    void billPagesRepeatHeaderAndFooter();
    void templateWithoutAmountMemo();
    void customerSheetListsTheWorkspaceRows();
    void missingTemplateGivesEmptyReport();
    void previewNavigatesAndExports();
    void designerEditsAndSaves();
    void designerAddsBands_data();
    void designerAddsBands();
    void designerDeletesBands_data();
    void designerDeletesBands();
    void designerBandHeightAndDataSet();
    void designerSaveFailureKeepsTheReport();
    void designerDragsBandEdge_data();
    void designerDragsBandEdge();
    void designerLines();
    void designerPageSetUp_data();
    void designerPageSetUp();
    void designerInsertsFields_data();
    void designerInsertsFields();
    void stretchedBands_data();
    void stretchedBands();
    void billLongNoteGrowsTheHeader();
    void billEditorButtons_data();
    void billEditorButtons();
};

void TestPrinting::expressions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("field, names in any case") << "名称:[c.\"COMPANY\"]"
                                              << "名称:华信" << QStringList();
    QTest::newRow("spaces inside") << "[ C . \"Company\" ]"
                                   << "华信" << QStringList();
    QTest::newRow("date") << "打印日期[DATE]"
                          << "打印日期2026-12-05" << QStringList();
    QTest::newRow("time, any case") << "[time]"
                                    << "08:09:10" << QStringList();
    QTest::newRow("sum") << "[SUM(<S.\"number\">,MasterData1)]"
                         << "3.5" << QStringList();
    QTest::newRow("sum, names in any case") << "[sum(<s.\"NUMBER\">, masterdata1)]"
                                            << "3.5" << QStringList();
    QTest::newRow("unknown field") << "a[C.\"Nope\"]b"
                                   << "ab" << QStringList{"[C.\"Nope\"]"};
    QTest::newRow("unknown set") << "[X.\"Company\"]"
                                 << "" << QStringList{"[X.\"Company\"]"};
    QTest::newRow("sum over unknown band") << "[SUM(<S.\"number\">,Other)]"
                                           << "" << QStringList{"[SUM(<S.\"number\">,Other)]"};
    QTest::newRow("brackets without an expression") << "[备注] ["
                                                    << "[备注] [" << QStringList();
    QTest::newRow("number without trailing zeros") << "[S.\"price\"]"
                                                   << "12.5" << QStringList();
    QTest::newRow("whole number") << "[S.\"whole\"]"
                                  << "3" << QStringList();
    QTest::newRow("date field") << "[B.\"saledate\"]"
                                << "2026-12-01" << QStringList();
    QTest::newRow("date stored as text") << "[B.\"stamp\"]"
                                         << "2026-12-02" << QStringList();
    QTest::newRow("null field") << "<[B.\"empty\"]>"
                                << "<>" << QStringList();
}

void TestPrinting::expressions()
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
    scope.sums.insert("s.number.masterdata1", 3.5);
    QStringList seen;
    QCOMPARE(ReportExpression::expand(text, scope, &seen), expected);
    QCOMPARE(seen, unknown);
}

void TestPrinting::templateRoundTrip()
{
    ReportTemplate t;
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
    text.text = QStringLiteral("合计 <&> \"[S.\"x\"]\"\n第二行");
    text.family = "Arial";
    text.fontSize = 11.5;
    text.bold = true;
    text.italic = true;
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.frame = true;
    text.stretch = true;
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.rect = QRectF(QPointF(0, 6), QPointF(190, 6));
    line.lineWidth = 0.5;
    band.objects << text << line;
    ReportBand footer;
    footer.type = ReportBand::Type::PageFooter;
    footer.name = "PageFooter1";
    t.bands << band << footer;

    const QByteArray xml = TemplateXml::write(t);
    ReportTemplate back;
    QString error;
    QVERIFY2(TemplateXml::read(xml, &back, &error), qPrintable(error));
    QCOMPARE(TemplateXml::write(back), xml);
    QCOMPARE(back.page.size(), QSizeF(297, 210));
    QCOMPARE(back.page.columns, 2);
    QCOMPARE(back.bands.size(), 2);
    QCOMPARE(back.bands[0].dataSet, QStringLiteral("Bj"));
    QVERIFY(back.bands[0].newPageAfterRow);
    QCOMPARE(back.bands[1].type, ReportBand::Type::PageFooter);
    const ReportObject &o = back.bands[0].objects[0];
    QCOMPARE(o.text, text.text);
    QCOMPARE(o.rect, text.rect);
    QCOMPARE(o.align, text.align);
    QCOMPARE(o.fontSize, 11.5);
    QVERIFY(o.bold && o.italic && o.frame && o.stretch);
    // Off by default, and not written then: templates without it stay as they were.
    QVERIFY(!TemplateXml::write(smallTemplate()).contains("stretch"));
    ReportTemplate plain;
    QVERIFY(TemplateXml::read(TemplateXml::write(smallTemplate()), &plain));
    QVERIFY(!plain.bands[0].objects[0].stretch);
    QCOMPARE(back.bands[0].objects[1].kind, ReportObject::Kind::Line);
    QCOMPARE(back.bands[0].objects[1].rect, line.rect);
}

void TestPrinting::unreadableTemplates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not xml") << QByteArray("\x00\x01garbage", 9);
    QTest::newRow("another root") << QByteArray("<other/>");
    QTest::newRow("cut short") << QByteArray("<report><band type=\"masterData\"><text>");
    QTest::newRow("unknown band type") << QByteArray("<report><band type=\"x\"/></report>");
}

void TestPrinting::unreadableTemplates()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.fr3");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    ReportTemplate t;
    t.bands << ReportBand{};
    QString error;
    QVERIFY(!TemplateXml::load(path, &t, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(t.isEmpty());
    // Laid out, it is one empty page, not a crash.
    const ReportDocument doc = ReportRenderer(t, ReportData{}).run();
    QCOMPARE(doc.pages.size(), 1);
    QVERIFY(doc.pages[0].items.isEmpty());
}

void TestPrinting::shippedTemplatesOnlyWhenMissing()
{
    QTemporaryDir home;
    const QString dir = home.filePath("Reports");
    QVERIFY(QDir().mkpath(dir));
    const QString mine = QDir(dir).filePath("frx_CUST.fr3");
    QFile f(mine);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<report><!-- mine --></report>");
    f.close();

    ReportLibrary library(dir);
    const QStringList written = library.installMissing();
    QCOMPARE(written.size(), 6);
    QVERIFY(!written.contains(mine));
    QFile again(mine);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("<report><!-- mine --></report>"));
    QVERIFY(library.installMissing().isEmpty());

    // Every shipped template reads, and the bill layouts carry the amount memo.
    QCOMPARE(library.loadAll(), QStringList());
    for (const char *name : {"frx_Bills", "frx_dz", "frx_bj"})
        QVERIFY2(library.find(name)->tpl().findObject("Memo_BigMoney"), name);
    QVERIFY(library.find("FRX_ENVELOP")->tpl().page.size() == QSizeF(220, 200));
}

void TestPrinting::billWithAmountInWords()
{
    K7_CUSTOMER_FIXTURE(f);
    Clock::setFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
    addBill(f, 2, 1234.5);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    const int custRow = f.data->Qry_Cust->currentRow();

    const ReportDocument doc = runner.prepare("frx_Bills", true);
    QCOMPARE(doc.pages.size(), 1);
    const QStringList texts = doc.texts(0);
    for (const QString &t :
         {QStringLiteral("澜舟国际物流"), QStringLiteral("C01S"), QStringLiteral("2026-12-01"),
          QStringLiteral("北京华信国际贸易有限公司"), QStringLiteral("加急"), QStringLiteral("货1"),
          QStringLiteral("货2"), QStringLiteral("1.25"), QStringLiteral("2.5"),
          QStringLiteral("21"), QStringLiteral("收件公司"), QStringLiteral("2026-12-05")})
        QVERIFY2(texts.contains(t), qPrintable(t + " not in " + texts.join('|')));
    const PlacedItem *memo = itemNamed(doc, "Memo_BigMoney");
    QVERIFY(memo);
    QCOMPARE(memo->text, AmountInWords(1234.5));
    QVERIFY(!memo->text.isEmpty());
    QCOMPARE(doc.problems, QStringList());
    // The loaded template keeps its own memo text for the next run and the designer.
    QCOMPARE(library.find("frx_Bills")->tpl().findObject("Memo_BigMoney")->text, QString());
    QCOMPARE(f.data->Qry_Cust->currentRow(), custRow);

    // The PDF carries the Chinese texts in an embedded font.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    const QString pdf = dir.filePath("bill.pdf");
    QString error;
    QVERIFY2(PagePainter::writePdf(doc, pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("澜舟国际物流")), qPrintable(text));
    QVERIFY2(text.contains(AmountInWords(1234.5)), qPrintable(text));
}

void TestPrinting::billPagesRepeatHeaderAndFooter()
{
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 30, 10);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_dz", true);
    QVERIFY(doc.pages.size() > 1);
    int lines = 0;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const QStringList texts = doc.texts(p);
        QVERIFY(texts.contains(QStringLiteral("销售单")));
        QVERIFY(texts.contains(QStringLiteral("打印日期")));
        QCOMPARE(texts.contains(QStringLiteral("合计:")), p == doc.pages.size() - 1);
        lines += int(texts.filter(QRegularExpression("^货\\d+$")).size());
        // Nothing runs into the page footer or off the page.
        for (const PlacedItem &i : doc.pages[p].items)
            QVERIFY(i.rect.bottom() <= doc.pages[p].size.height() - 5 + 1e-6);
    }
    QCOMPARE(lines, 30);
    QVERIFY(allTexts(doc).contains(QStringLiteral("37.5")));
}

void TestPrinting::templateWithoutAmountMemo()
{
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 1, 99);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportTemplate &t = library.find("frx_Bills")->tpl();
    for (ReportBand &b : t.bands)
        b.objects.removeIf([](const ReportObject &o) { return o.name == "Memo_BigMoney"; });
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_Bills", true);
    QVERIFY(doc.texts(0).contains(QStringLiteral("货1")));
    QVERIFY(!allTexts(doc).contains(AmountInWords(99)));
    QCOMPARE(doc.problems.size(), 1);
    QVERIFY(doc.problems[0].contains("Memo_BigMoney"));
}

void TestPrinting::customerSheetListsTheWorkspaceRows()
{
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith(QStringLiteral("张三"), 1, {30});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all().scopedTo(f.data->db(), f.data->op(),
                                                                     CustomerList::kSeeAllRight)));
    QVERIFY(f.data->Qry_Cust->setCurrentRow(1));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_cust", false);
    const QStringList texts = allTexts(doc);
    QVERIFY(texts.contains(QStringLiteral("北京华信国际贸易有限公司")));
    QVERIFY(texts.contains(QStringLiteral("上海100%_O'Neil贸易")));
    QVERIFY(!texts.contains(QStringLiteral("厦门远洋物流")));
    QVERIFY(!texts.contains(QStringLiteral("上海1000贸易")));
    QCOMPARE(f.data->Qry_Cust->currentRow(), 1);
}

void TestPrinting::missingTemplateGivesEmptyReport()
{
    K7_CUSTOMER_FIXTURE(f);
    QTemporaryDir dir;
    ReportLibrary library(dir.filePath("nothing"));
    QCOMPARE(library.loadAll().size(), ReportLibrary::catalog().size());
    Report *r = library.find("frx_cust");
    QVERIFY(r->tpl().isEmpty());
    ReportRunner runner(*f.data, library);
    int shown = 0;
    runner.setShowPreview([&](TFrm_Preview &w) {
        ++shown;
        QCOMPARE(w.pageCount(), 1);
    });
    runner.preview(nullptr, "frx_cust", ReportPrinter::Lines::AsHeld);
    QCOMPARE(shown, 1);
    TFrm_Designer designer(*r);
    QVERIFY(designer.items().isEmpty());
}

void TestPrinting::previewNavigatesAndExports()
{
    ReportDocument doc;
    for (int i = 0; i < 3; ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10, 80, 10);
        item.text = QStringLiteral("第%1页").arg(i + 1);
        item.family = ReportTemplate::defaultFamily();
        doc.pages << PlacedPage{QSizeF(210, 100), {item}};
    }
    FakeSeams seams;
    QTemporaryDir dir;
    TFrm_Preview w(doc, QStringLiteral("请款单"));
    QCOMPARE(w.zoom(), 100);
    QCOMPARE(w.page(), 0);
    w.setPage(5);
    QCOMPARE(w.page(), 2);
    w.setPage(-1);
    QCOMPARE(w.page(), 0);
    w.setZoom(150);
    QCOMPARE(w.findChild<QComboBox *>("ZoomBox")->currentText(), QStringLiteral("150%"));

    seams.fileNames << dir.filePath("out.pdf") << dir.filePath("out.html")
                    << dir.filePath("out.png");
    QVERIFY(w.exportPdf());
    QVERIFY(w.exportHtml());
    QVERIFY(w.exportImage());
    QVERIFY(QFile::exists(dir.filePath("out.pdf")));
    QVERIFY(QFile::exists(dir.filePath("out_3.png")));
    QFile html(dir.filePath("out.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("第2页")));
    // A cancelled file dialog writes nothing.
    QVERIFY(!w.exportPdf());
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::designerEditsAndSaves()
{
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    Report *r = library.find("frx_cust");
    FakeSeams seams;
    TFrm_Designer d(*r);
    const int before = int(d.items().size());
    QVERIFY(before > 0);
    DesignItem *title = d.items().first();
    d.select(title);
    auto *text = d.findChild<QLineEdit *>("Edit_Text");
    text->setText(QStringLiteral("客户清单 [DATE]"));
    emit text->textEdited(text->text());
    d.findChild<QDoubleSpinBox *>("Spin_X")->setValue(12);
    d.findChild<QDoubleSpinBox *>("Spin_W")->setValue(100);
    d.findChild<QComboBox *>("Combo_Align")->setCurrentIndex(2);
    d.findChild<QCheckBox *>("Check_Frame")->setChecked(true);
    d.findChild<QCheckBox *>("Check_Stretch")->setChecked(true);

    DesignItem *added = d.addText();
    QVERIFY(added);
    QCOMPARE(added->band(), title->band());
    d.select(added);
    d.deleteSelected();
    QCOMPARE(d.items().size(), before);
    d.select(added = d.addText());
    QVERIFY(d.save());
    QVERIFY(seams.shown.isEmpty());

    ReportTemplate saved;
    QVERIFY(TemplateXml::load(r->file(), &saved));
    QCOMPARE(int(saved.bands[0].objects.size()), int(r->tpl().bands[0].objects.size()));
    const ReportObject &o = saved.bands[0].objects[0];
    QCOMPARE(o.text, QStringLiteral("客户清单 [DATE]"));
    QCOMPARE(o.rect.x(), 12.0);
    QCOMPARE(o.rect.width(), 100.0);
    QVERIFY(o.align & Qt::AlignRight);
    QVERIFY(o.frame);
    QVERIFY(o.stretch);
    QVERIFY(!saved.bands[0].objects[1].stretch);
    QCOMPARE(saved.bands[0].objects.size(), 2);
    QCOMPARE(saved.bands[0].objects[1].text, QStringLiteral("文本"));
}

void TestPrinting::designerAddsBands_data()
{
    using T = ReportBand::Type;
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataSet");
    QTest::newRow("page header after the first") << int(T::PageHeader) << 1 << "PageHeader2"
                                                 << "";
    QTest::newRow("column header") << int(T::ColumnHeader) << 1 << "ColumnHeader1"
                                   << "";
    QTest::newRow("master data") << int(T::MasterData) << 2 << "MasterData2"
                                 << "C";
    QTest::newRow("summary before the footer") << int(T::Summary) << 2 << "Summary1"
                                               << "";
    QTest::newRow("page footer last") << int(T::PageFooter) << 3 << "PageFooter2"
                                      << "";
}

void TestPrinting::designerAddsBands()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, dataSet);
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    TFrm_Designer d(r);
    d.findChild<QComboBox *>("Combo_BandType")->setCurrentIndex(type);
    d.findChild<QPushButton *>("Btn_AddBand")->click();
    QCOMPARE(d.currentBand(), index);
    // A text added now goes into the new band.
    d.select(nullptr);
    QCOMPARE(d.addText()->band(), index);

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands.size(), 4);
    const ReportBand &added = saved.bands[index];
    QCOMPARE(int(added.type), type);
    QCOMPARE(added.name, name);
    QCOMPARE(added.dataSet, dataSet);
    QCOMPARE(added.objects.size(), 1);
    const QList<ReportBand::Type> types = typesOf(saved);
    QVERIFY(std::is_sorted(types.cbegin(), types.cend()));
    QCOMPARE(saved.findBand("PageHeader1")->objects[0].text, QStringLiteral("标题"));
    QCOMPARE(saved.findBand("MasterData1")->objects[0].name, QStringLiteral("Name"));
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::designerDeletesBands_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("empty band, no question") << 2 << QList<int>{} << false << true;
    QTest::newRow("band with objects, yes") << 1 << QList<int>{Seams::Yes} << true << true;
    QTest::newRow("band with objects, no") << 0 << QList<int>{Seams::No} << true << false;
    QTest::newRow("no such band") << 7 << QList<int>{} << false << false;
}

void TestPrinting::designerDeletesBands()
{
    QFETCH(int, band);
    QFETCH(QList<int>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    seams.answers = answers;
    TFrm_Designer d(r);
    const QString name = r.tpl().bands.value(band).name;
    QCOMPARE(d.deleteBand(band), deleted);
    QCOMPARE(seams.shown.size(), asked ? 1 : 0);
    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands.size(), deleted ? 2 : 3);
    QCOMPARE(saved.findBand(name) != nullptr, !deleted && band < 3);
    // What is left keeps its objects.
    int objects = 0;
    for (const ReportBand &b : saved.bands)
        objects += int(b.objects.size());
    QCOMPARE(objects, 2 - (deleted && band < 2 ? 1 : 0));
    QCOMPARE(int(d.items().size()), objects);
}

void TestPrinting::designerBandHeightAndDataSet()
{
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    TFrm_Designer d(r);
    // An object moved before the bands change keeps its new place.
    DesignItem *title = d.items().first();
    d.select(title);
    d.findChild<QDoubleSpinBox *>("Spin_X")->setValue(15);
    QCOMPARE(d.currentBand(), 0);
    auto *height = d.findChild<QDoubleSpinBox *>("Spin_BandHeight");
    auto *dataSet = d.findChild<QComboBox *>("Combo_DataSet");
    QVERIFY(!dataSet->isEnabled());
    height->setValue(33);
    d.setCurrentBand(1);
    QVERIFY(dataSet->isEnabled());
    QCOMPARE(dataSet->currentText(), QStringLiteral("C"));
    QCOMPARE(height->value(), 6.0);
    dataSet->setCurrentText("Bj");
    d.setBandHeight(2, 0);    // too low: the least height
    d.setBandDataSet(0, "S"); // a page header has no data set
    d.setBandDataSet(1, " "); // nor does a master band lose its own

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands[0].height, 33.0);
    QCOMPARE(saved.bands[0].dataSet, QString());
    QCOMPARE(saved.bands[1].dataSet, QStringLiteral("Bj"));
    QCOMPARE(saved.bands[2].height, 1.0);
    QCOMPARE(saved.bands[0].objects[0].rect.x(), 15.0);
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::designerSaveFailureKeepsTheReport()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder that is a file: nothing can be written there.
    Report r("small", dir.filePath("blocker/small.fr3"), QStringLiteral("小报表"));
    r.tpl() = smallTemplate();
    FakeSeams seams;
    TFrm_Designer d(r);
    d.addBand(ReportBand::Type::Summary);
    QVERIFY(!d.save());
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Error);
    // The report in memory is still the one last saved, not the failed design.
    QCOMPARE(r.tpl().bands.size(), 3);
    QCOMPARE(d.designed().bands.size(), 4);
}

void TestPrinting::designerDragsBandEdge_data()
{
    QTest::addColumn<double>("pressY"); // within the page header, 20 mm high
    QTest::addColumn<double>("releaseY");
    QTest::addColumn<double>("height");
    QTest::newRow("lower edge dragged down") << 20.5 << 30.0 << 30.0;
    QTest::newRow("dragged up past the top") << 19.5 << -5.0 << 1.0;
    QTest::newRow("pressed inside the band") << 5.0 << 30.0 << 20.0;
}

void TestPrinting::designerDragsBandEdge()
{
    QFETCH(double, pressY);
    QFETCH(double, releaseY);
    QFETCH(double, height);
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    TFrm_Designer d(r);
    QGraphicsScene *scene = d.findChild<QGraphicsView *>()->scene();
    BandItem *header = nullptr;
    for (QGraphicsItem *i : scene->items())
        if (auto *b = dynamic_cast<BandItem *>(i); b && (!header || b->y() < header->y()))
            header = b;
    QVERIFY(header);
    auto send = [&](QEvent::Type type, double y) {
        QGraphicsSceneMouseEvent e(type);
        e.setButton(Qt::LeftButton);
        e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        e.setPos(QPointF(10, y));
        e.setScenePos(header->mapToScene(e.pos()));
        scene->sendEvent(header, &e);
    };
    send(QEvent::GraphicsSceneMousePress, pressY);
    send(QEvent::GraphicsSceneMouseMove, releaseY);
    send(QEvent::GraphicsSceneMouseRelease, releaseY);
    QCoreApplication::processEvents();
    QCOMPARE(d.findChild<QDoubleSpinBox *>("Spin_BandHeight")->value(), height);

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands[0].height, height);
    QCOMPARE(saved.bands[1].height, 6.0);
    QCOMPARE(saved.bands[0].objects.size(), 1);
}

void TestPrinting::designerLines()
{
    QTemporaryDir dir;
    Report r = smallReport(dir);
    r.tpl().page.left = 10;
    r.tpl().page.top = 10;
    FakeSeams seams;
    TFrm_Designer d(r);
    d.select(nullptr);
    d.setCurrentBand(0);
    DesignItem *line = d.addLine();
    QCOMPARE(line->band(), 0);
    QCOMPARE(line->object().kind, ReportObject::Kind::Line);
    QVERIFY(!d.findChild<QLineEdit *>("Edit_Text")->isEnabled());
    // Moved and turned into a line running up to the right.
    d.findChild<QDoubleSpinBox *>("Spin_X")->setValue(5);
    d.findChild<QDoubleSpinBox *>("Spin_Y")->setValue(4);
    d.findChild<QDoubleSpinBox *>("Spin_W")->setValue(100);
    d.findChild<QDoubleSpinBox *>("Spin_H")->setValue(-3);
    DesignItem *other = d.addLine();
    QCOMPARE(other->band(), 0);
    QVERIFY(other->object().name != line->object().name);
    d.deleteSelected();
    QCOMPARE(d.items().size(), 3);

    const ReportTemplate saved = savedTemplate(d, r);
    const ReportBand &header = saved.bands[0];
    QCOMPARE(header.objects.size(), 2);
    const ReportObject &o = header.objects[1];
    QCOMPARE(o.kind, ReportObject::Kind::Line);
    QCOMPARE(o.rect, QRectF(QPointF(5, 4), QPointF(105, 1)));
    const ReportDocument doc = ReportRenderer(saved, ReportData{}).run();
    const PlacedItem *placed = itemNamed(doc, o.name);
    QVERIFY(placed);
    QCOMPARE(placed->line, QLineF(15, 14, 115, 11));

    // A report without bands gets a page header for its first line.
    Report empty("empty", dir.filePath("empty.fr3"), QStringLiteral("空"));
    TFrm_Designer e(empty);
    QCOMPARE(e.addLine()->band(), 0);
    const ReportTemplate one = savedTemplate(e, empty);
    QCOMPARE(one.bands.size(), 1);
    QCOMPARE(one.bands[0].type, ReportBand::Type::PageHeader);
    QCOMPARE(one.bands[0].objects.size(), 1);
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::designerPageSetUp_data()
{
    QTest::addColumn<int>("paper"); // 0 A4, 1 the bill size, 2 custom
    QTest::addColumn<QSizeF>("custom");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSizeF>("sheet");
    QTest::addColumn<double>("savedRight");
    QTest::addColumn<bool>("warned");
    QTest::newRow("A4 landscape") << 0 << QSizeF() << true << 15.0 << 15.0 << 1 << QSizeF(297, 210)
                                  << 15.0 << false;
    QTest::newRow("bill size in two columns")
        << 1 << QSizeF() << false << 5.0 << 5.0 << 2 << QSizeF(210, 100) << 5.0 << false;
    QTest::newRow("custom size") << 2 << QSizeF(150, 80) << false << 10.0 << 10.0 << 1
                                 << QSizeF(150, 80) << 10.0 << false;
    // The right margin that leaves no room is refused; what came before it stays.
    QTest::newRow("margins past the paper")
        << 1 << QSizeF() << false << 100.0 << 105.0 << 1 << QSizeF(210, 100) << 10.0 << true;
}

void TestPrinting::designerPageSetUp()
{
    QFETCH(int, paper);
    QFETCH(QSizeF, custom);
    QFETCH(bool, landscape);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(int, columns);
    QFETCH(QSizeF, sheet);
    QFETCH(double, savedRight);
    QFETCH(bool, warned);
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    TFrm_Designer d(r);
    auto *combo = d.findChild<QComboBox *>("Combo_Paper");
    QCOMPARE(combo->currentIndex(), 0);
    combo->setCurrentIndex(paper);
    emit combo->activated(paper);
    if (custom.isValid()) {
        d.findChild<QDoubleSpinBox *>("Spin_PaperW")->setValue(custom.width());
        d.findChild<QDoubleSpinBox *>("Spin_PaperH")->setValue(custom.height());
    }
    d.findChild<QCheckBox *>("Check_Landscape")->setChecked(landscape);
    d.findChild<QDoubleSpinBox *>("Spin_MarginLeft")->setValue(left);
    d.findChild<QDoubleSpinBox *>("Spin_MarginRight")->setValue(right);
    d.findChild<QSpinBox *>("Spin_Columns")->setValue(columns);
    QCOMPARE(seams.shown.size(), warned ? 1 : 0);
    // The panel shows the page as it is, not as refused.
    QCOMPARE(d.findChild<QDoubleSpinBox *>("Spin_MarginRight")->value(), savedRight);
    QCOMPARE(combo->currentIndex(), paper);

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.page.size(), sheet);
    QCOMPARE(saved.page.landscape, landscape);
    QCOMPARE(saved.page.left, left);
    QCOMPARE(saved.page.right, savedRight);
    QCOMPARE(saved.page.columns, columns);
    QCOMPARE(saved.bands.size(), 3);
    QCOMPARE(saved.bands[0].objects[0].text, QStringLiteral("标题"));
}

void TestPrinting::designerInsertsFields_data()
{
    QTest::addColumn<QString>("selection"); // "title", "line" or nothing
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("field"); // empty: the set's own row is chosen
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("text");
    QTest::newRow("at the cursor of the selected text")
        << "title"
        << "C"
        << "Company" << 0 << QStringLiteral("标[C.\"Company\"]题");
    QTest::newRow("no selection: a new text in the current band")
        << ""
        << "S"
        << "Product" << 1 << QStringLiteral("[S.\"Product\"]");
    QTest::newRow("a line selected: a new text in its band")
        << "line"
        << "Bj"
        << "Bj_Money" << 2 << QStringLiteral("[Bj.\"Bj_Money\"]");
    QTest::newRow("a set chosen inserts nothing") << "title"
                                                  << "C"
                                                  << "" << 0 << QStringLiteral("标题");
}

void TestPrinting::designerInsertsFields()
{
    QFETCH(QString, selection);
    QFETCH(QString, set);
    QFETCH(QString, field);
    QFETCH(int, band);
    QFETCH(QString, text);
    QTemporaryDir dir;
    Report r = smallReport(dir);
    FakeSeams seams;
    TFrm_Designer d(r);
    d.setFieldNames({{"C", {"Company", "Address"}}, {"Bj", {"Bj_Money"}}, {"S", {"Product"}}});
    d.select(nullptr);
    d.setCurrentBand(band);
    if (selection == "line") {
        d.addLine();
    } else if (selection == "title") {
        d.select(d.items().first());
        d.findChild<QLineEdit *>("Edit_Text")->setCursorPosition(1);
    }
    const int before = int(d.items().size());
    auto *tree = d.findChild<QTreeWidget *>("Tree_Fields");
    const QList<QTreeWidgetItem *> sets = tree->findItems(set, Qt::MatchExactly);
    QCOMPARE(sets.size(), 1);
    QTreeWidgetItem *chosen = sets[0];
    for (int i = 0; i < chosen->childCount() && !field.isEmpty(); ++i)
        if (chosen->child(i)->text(0) == field)
            chosen = chosen->child(i);
    tree->setCurrentItem(chosen);
    d.findChild<QPushButton *>("Btn_InsertField")->click();

    const bool added = selection != "title";
    QCOMPARE(int(d.items().size()), before + (added ? 1 : 0));
    const ReportTemplate saved = savedTemplate(d, r);
    const ReportObject &o = saved.bands[band].objects.last();
    QCOMPARE(o.kind, ReportObject::Kind::Text);
    QCOMPARE(o.text, text);
    // The inserted text names the field as the renderer reads it.
    const auto refs = ReportExpression::references(o.text);
    QCOMPARE(refs.size(), field.isEmpty() ? 0 : 1);
    if (!field.isEmpty()) {
        QCOMPARE(refs[0].set, set);
        QCOMPARE(refs[0].field, field);
    }
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::stretchedBands_data()
{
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

// Ten rows of S on a bill-size page; the note may stretch, the number beside it does not,
// and the line under it moves down with it.
void TestPrinting::stretchedBands()
{
    QFETCH(QString, product);
    QFETCH(bool, stretch);
    QFETCH(int, columns);
    QFETCH(bool, grows);
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 10, 10);
    K7_VERIFY_SQL(f.data->db(), exec("UPDATE T_SaleDetail SET Product_Specific = ?", {product}));
    // Across two columns, the first column's rows stay short.
    if (columns == 2)
        K7_VERIFY_SQL(f.data->db(),
                      exec("UPDATE T_SaleDetail SET Product_Specific = ? WHERE Product IN "
                           "('货1', '货3', '货5', '货7', '货9')",
                           {QStringLiteral("短")}));
    RecordSet set(f.data->db());
    QVERIFY(set.open(
        "SELECT Product_Specific, Number FROM T_SaleDetail ORDER BY length(Product), Product"));
    ReportData data;
    data.add("S", &set);

    ReportTemplate t;
    t.page = {210, 100, false, 5, 5, 5, 5, columns, 0};
    ReportObject note;
    note.name = "Note";
    note.text = "[S.\"Product_Specific\"]";
    note.rect = QRectF(0, 0, 30, 6);
    note.stretch = stretch;
    ReportObject number = note;
    number.name = "Number";
    number.text = "[S.\"Number\"]";
    number.rect = QRectF(50, 0, 20, 6);
    number.stretch = false;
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
        QCOMPARE(lines.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            const QRectF rect = rows[r].rect;
            QCOMPARE(rect.height() > 6.0, grows && rows[r].text == product);
            QCOMPARE(lines[r].line.y1(), rect.bottom());
            // The band keeps its room under the note, and nothing runs into the footer.
            if (columns == 1 && r + 1 < rows.size())
                QCOMPARE(rows[r + 1].rect.top(), rect.bottom() + 1);
            QVERIFY(rect.bottom() + 1 <= limit + 1e-6);
        }
        notes += int(rows.size());
    }
    QCOMPARE(notes, 10);
    // Ten rows of 7 mm fit one page; grown, they need more.
    QCOMPARE(doc.pages.size() > 1, grows);
}

void TestPrinting::billLongNoteGrowsTheHeader()
{
    K7_CUSTOMER_FIXTURE(f);
    const QString note =
        QStringLiteral("请于到港后三日内提货，逾期产生的堆存费用由收货人承担。").repeated(3);
    addBill(f, 2, 10, note);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_Bills", true);
    const PlacedItem *memo = itemNamed(doc, "Memo10");
    const PlacedItem *below = itemNamed(doc, "Memo11");
    const PlacedItem *first = itemNamed(doc, "Memo23");
    QVERIFY(memo && below && first);
    QCOMPARE(memo->text, note);
    QVERIFY(memo->rect.height() > 6);
    // The address row and the cargo lines make room for it.
    QVERIFY(below->rect.top() >= memo->rect.bottom() - 1e-6);
    QVERIFY(first->rect.top() >= below->rect.bottom() - 1e-6);
}

void TestPrinting::billEditorButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("asked");
    // The editor prints the lines it holds (Lines::AsHeld is 0).
    QTest::newRow("对账单") << "SpeedButton14"
                            << "amount frx_dz 0";
    QTest::newRow("请款单") << "SpeedButton15"
                            << "amount frx_Bills 0";
    QTest::newRow("标签打印") << "SpeedButton6"
                              << "preview frx_EnveLabel 0";
}

void TestPrinting::billEditorButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, asked);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    f.loginWith("张三", 1, {21, 22, 23, 31, 32});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    RecordingPrinter printer;
    TFrm_AddBill dlg(*f.data, TFrm_AddBill::Mode::Edit);
    auto *b = dlg.findChild<QPushButton *>(button);
    QVERIFY(b);
    b->click();
    QCOMPARE(printer.asked, QStringList{asked});
    QVERIFY(seams.shown.isEmpty());
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
