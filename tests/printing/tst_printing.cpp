/*
 * Drives the printing layer end to end under Qt Test. A customer fixture database is given a bill,
 * the shipped templates are put into a temporary folder and loaded by ReportLibrary, and
 * ReportRunner turns a template and the workspace's record sets into a ReportDocument of placed
 * pages whose texts and rectangles the tests check. Designer tests edit a three-band template
 * built in memory through TFrm_Designer widgets found by object name, then save it and read the
 * file back through TemplateXml. Preview tests drive TFrm_Preview through navigation, search,
 * export, prepared-report files and page set-up, while FakeSeams feeds queued file names and
 * button answers and records every message shown. PDF and printer tests write real output and read
 * it back with the pdftotext, pdffonts and pdfinfo programs and, where a queue is configured,
 * through CUPS.
 */
#include "billeditor/billeditor.h"
#include "bills/amountinwords.h"
#include "bills/amountinwordsform.h"
#include "customers/customerlist.h"
#include "model/clock.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "printing/banditem.h"
#include "printing/designerwindow.h"
#include "printing/designitem.h"
#include "printing/pagepainter.h"
#include "printing/previewwindow.h"
#include "printing/printsetup.h"
#include "printing/report.h"
#include "printing/reportexpression.h"
#include "printing/reportlibrary.h"
#include "printing/reportrenderer.h"
#include "printing/reportrunner.h"
#include "printing/sheetexport.h"
#include "printing/templatexml.h"
#include "printingtools.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Searches page by page, item by item, and returns the first item with the name, or nullptr when
// none has it. The pointer points into `doc`, so it is only valid while that document lives
// unchanged.
const PlacedItem *itemNamed(const ReportDocument &doc, const QString &name)
{
    for (const PlacedPage &p : doc.pages)
        for (const PlacedItem &i : p.items)
            if (i.name == name)
                return &i;
    return nullptr;
}

// Joins the texts of every page in page order, so a search over the result ignores which page a
// text landed on; an empty document gives an empty list.
QStringList allTexts(const ReportDocument &doc)
{
    QStringList out;
    for (int i = 0; i < doc.pages.size(); ++i)
        out += doc.texts(i);
    return out;
}

// A bill of C01 with `lines` cargo lines, the own company's name, and the workspace's sets
// standing on C01 and its bill.
void addBill(CustomerFixture &f, int lines, double hj, const QString &note = QStringLiteral("加急"),
             const QString &code = QStringLiteral("C01S"))
{
    // Only the bill stored as C01S is updated, and its code is changed to `code` in the same
    // statement, so a second call in one fixture with another code would match no bill row; each
    // test here calls this at most once.
    Database &db = f.data->db();
    // Info is emptied first so the single row inserted next is the only company any report can
    // print.
    K7_VERIFY_SQL(db, exec("DELETE FROM Info"));
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO Info (Company, Address, Postcode) VALUES (?, ?, ?)",
                       {QStringLiteral("澜舟国际物流"), QStringLiteral("厦门市湖里区"), "361000"}));
    // Date, total, beizhu and F_User are set on the bill, and renaming its code here lets the
    // detail lines below be keyed to the new code.
    K7_VERIFY_SQL(db, exec("UPDATE T_sale SET SaleDate = ?, hj = ?, beizhu = ?, F_User = ?, "
                           "BillCode = ? WHERE BillCode = 'C01S'",
                           {QDate(2026, 12, 1), hj, note, QStringLiteral("收件公司"), code}));
    // Every detail line of every bill is removed, so the detail set ends up with exactly the
    // `lines` rows inserted below; with `lines` at 0 it is empty.
    K7_VERIFY_SQL(db, exec("DELETE FROM T_SaleDetail"));
    // Lines are named 货1, 货2 and so on, each with quantity 1.25 and amount 10.5: two lines sum to
    // 2.5 and 21.00, thirty lines to a quantity of 37.5.
    for (int i = 0; i < lines; ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO T_SaleDetail (BillCode, Product, Number, SaleMoney) "
                               "VALUES (?, ?, ?, ?)",
                               {code, QStringLiteral("货%1").arg(i + 1), 1.25, 10.5}));
    // The customer list is reloaded and put on its first row so the bill query stands on that
    // customer's bill.
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    // Checks the bill query is on the renamed bill before the detail set is made to follow it.
    QCOMPARE(f.data->Qry_BILL->value("BillCode").toString(), code);
    ReportRunner::followCurrentBill(*f.data);
    // The row count proves the detail set followed the current bill and holds the new lines.
    QCOMPARE(f.data->Qry_billDetail->rowCount(), lines);
}

// Records what the screens asked to print.
class RecordingPrinter : public ReportPrinter
{
public:
    // Installs itself as the printer the screens call for as long as it lives, so a button click
    // in a dialog is recorded here instead of opening a preview.
    RecordingPrinter() { ReportPrinter::install(this); }
    // Uninstalling on destruction leaves no pointer to a destroyed recorder for later tests.
    ~RecordingPrinter() override { ReportPrinter::install(nullptr); }
    void preview(QWidget *, const QString &report, Lines lines) override
    {
        // The entry reads "preview <report> <lines>" with the Lines value as an integer, the form
        // billEditorButtons_data spells out as expected text.
        asked << QStringLiteral("preview %1 %2").arg(report).arg(int(lines));
    }
    void previewWithAmountInWords(QWidget *, const QString &report, Lines lines) override
    {
        // Marked "amount" rather than "preview", so a test can tell which of the two calls a
        // button made.
        asked << QStringLiteral("amount %1 %2").arg(report).arg(int(lines));
    }
    // Every request in order; the tests compare the whole list, so one click making two requests
    // would fail them.
    QStringList asked;
};

// A page header with one text, a master band over C with one text and an empty page footer.
ReportTemplate smallTemplate()
{
    // Three bands whose types already stand in the order the designer keeps, holding two objects
    // in all: one in the page header, one in the master band, none in the footer, which the band
    // tests count on.
    ReportTemplate t;
    ReportObject title;
    title.name = "Title";
    title.text = QStringLiteral("标题");
    title.rect = QRectF(0, 0, 50, 8);
    // Copied from the title so it shares its other settings, then given its own name, a field
    // reference into set C and a wider, lower rectangle.
    ReportObject name = title;
    name.name = "Name";
    name.text = "[C.\"Company\"]";
    name.rect = QRectF(0, 0, 80, 6);
    // Heights 20, 6 and 10; only the master band names a data set, C, the set its text reads.
    t.bands << ReportBand{ReportBand::Type::PageHeader, "PageHeader1", 20, {}, false, {title}}
            << ReportBand{ReportBand::Type::MasterData, "MasterData1", 6, "C", false, {name}}
            << ReportBand{ReportBand::Type::PageFooter, "PageFooter1", 10, {}, false, {}};
    return t;
}

// The small template in a file of its own under `dir`.
Report smallReport(const QTemporaryDir &dir)
{
    // The template is set in memory after construction; savedTemplate later reads back the file
    // the designer writes at this path, so `dir` must outlive the report.
    Report r("small", dir.filePath("small.fr3"), QStringLiteral("小报表"));
    r.tpl() = smallTemplate();
    return r;
}

ReportTemplate savedTemplate(TFrm_Designer &d, const Report &r)
{
    // Saves through the designer and reads the report's file back, so a test checks what reached
    // disk rather than the designer's memory. A failed save or read gives an empty template, whose
    // band count then fails the caller's comparisons.
    ReportTemplate saved;
    if (!d.save() || !TemplateXml::load(r.file(), &saved))
        return {};
    return saved;
}

QList<ReportBand::Type> typesOf(const ReportTemplate &t)
{
    // Band types in band order, so a test can check with std::is_sorted that bands stay ordered by
    // type.
    QList<ReportBand::Type> out;
    for (const ReportBand &b : t.bands)
        out << b.type;
    return out;
}

} // namespace

// Each private slot is one test; each *_data slot feeds rows to the test of the same name, and
// every row runs the test anew with its own locals, fixture and temporary folder.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test and every row, undoing a Clock::setFixed so later tests see the real
    // time again.
    void cleanup() { Clock::reset(); }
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
    void billLongNoteGrowsTheHeader();
    void billEditorButtons_data();
    void billEditorButtons();
    void companyChangePrintsAtOnce();
    void previewFindsAndExportsXlsx();
    void printToHearsEachPage();
    void preparedReportSavesAndOpens();
    void previewOpensTheDesigner_data();
    void previewOpensTheDesigner();
    void previewPageSetUpLaysOutAgain();
    void cancelledPreparationShowsNothing();
    void fieldCaptionsFromGridSettings();
    void shippedTemplatesToPdf_data();
    void shippedTemplatesToPdf();
    void quotationPrintsTheQuotation();
    void paperAndJobName_data();
    void paperAndJobName();
    void printsOnACupsQueue_data();
    void printsOnACupsQueue();
};

void TestPrinting::billWithAmountInWords()
{
    K7_CUSTOMER_FIXTURE(f);
    // The clock is fixed so the print date the bill shows is known and can be looked for among the
    // texts.
    Clock::setFixed(QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
    // Two lines on a total of 1234.5: the texts expected below include quantities 1.25 and their
    // sum 2.5, amounts 10.50 and their sum 21.00.
    addBill(f, 2, 1234.5);
    QTemporaryDir dir;
    // installMissing is called before loadAll, the order every test here keeps;
    // missingTemplateGivesEmptyReport shows what loadAll gives when the folder holds nothing.
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    // Noted so the test can prove that preparing a report leaves the customer set on the row it
    // was on.
    const int custRow = f.data->Qry_Cust->currentRow();

    // The second argument asks for the amount in words; with two lines the bill fits on one page.
    const ReportDocument doc = runner.prepare("frx_Bills", true);
    QCOMPARE(doc.pages.size(), 1);
    const QStringList texts = doc.texts(0);
    // QStringList::contains compares whole strings, so each expected text must be one complete
    // placed text; the failure message lists everything that was placed.
    for (const QString &t :
         {QStringLiteral("澜舟国际物流"), QStringLiteral("C01S"), QStringLiteral("2026-12-01"),
          QStringLiteral("北京华信国际贸易有限公司"), QStringLiteral("加急"), QStringLiteral("货1"),
          QStringLiteral("货2"), QStringLiteral("1.25"), QStringLiteral("2.5"),
          QStringLiteral("10.50"), QStringLiteral("21.00"), QStringLiteral("收件公司"),
          QStringLiteral("2026-12-05")})
        QVERIFY2(texts.contains(t), qPrintable(t + " not in " + texts.join('|')));
    // The memo must hold AmountInWords of the bill's total 1234.5 and be non-empty, so an empty
    // result cannot pass the comparison by agreeing with itself.
    const PlacedItem *memo = itemNamed(doc, "Memo_BigMoney");
    QVERIFY(memo);
    QCOMPARE(memo->text, AmountInWords(1234.5));
    QVERIFY(!memo->text.isEmpty());
    // With the memo present in the template, no problem is reported.
    QCOMPARE(doc.problems, QStringList());
    // The loaded template keeps its own memo text for the next run and the designer.
    QCOMPARE(library.find("frx_Bills")->tpl().findObject("Memo_BigMoney")->text, QString());
    // Preparing moved nothing in the customer set.
    QCOMPARE(f.data->Qry_Cust->currentRow(), custRow);

    // The office's choice of the financial form holds for every print that spells the total.
    QVERIFY(AmountWordsSetting::setForm(f.data->ini(), AmountWordsForm::Financial));
    // Both reports that spell the total are checked, each expecting the financial spelling of
    // 1234.5.
    for (const char *report : {"frx_Bills", "frx_dz"}) {
        const ReportDocument financial = runner.prepare(report, true);
        QCOMPARE(itemNamed(financial, "Memo_BigMoney")->text,
                 QStringLiteral("壹仟贰佰叁拾肆元伍角"));
    }
}

void TestPrinting::billPagesRepeatHeaderAndFooter()
{
    K7_CUSTOMER_FIXTURE(f);
    // Thirty lines at a quantity of 1.25 run past one page and sum to 37.5, the total checked at
    // the end.
    addBill(f, 30, 10);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    // The statement report over the same bill, with the amount in words.
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_dz", true);
    QVERIFY(doc.pages.size() > 1);
    int lines = 0;
    // Each page repeats the header's 对账单 title and print date and carries its own number, e.g. 第2页
    // 共3页 on the second of three; 费用合计 appears only on the last page.
    for (int p = 0; p < doc.pages.size(); ++p) {
        const QStringList texts = doc.texts(p);
        QVERIFY(texts.contains(QStringLiteral("对账单")));
        QVERIFY(texts.contains(QStringLiteral("打印日期")));
        QCOMPARE(texts.contains(QStringLiteral("费用合计")), p == doc.pages.size() - 1);
        QVERIFY(texts.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(doc.pages.size())));
        // Counts texts that are exactly 货 followed by digits; summed over all pages it must be 30,
        // so no line is lost at a page break or placed twice.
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
    // The loaded template is edited in memory through this reference, so the runner below renders
    // the copy without the memo.
    ReportTemplate &t = library.find("frx_Bills")->tpl();
    // removeIf runs over every band so no copy of the memo is left in any of them.
    for (ReportBand &b : t.bands)
        b.objects.removeIf([](const ReportObject &o) { return o.name == "Memo_BigMoney"; });
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_Bills", true);
    QVERIFY(doc.texts(0).contains(QStringLiteral("货1")));
    // The words for 99 appear nowhere, and the missing memo is reported once by its name while the
    // rest of the bill still renders.
    QVERIFY(!allTexts(doc).contains(AmountInWords(99)));
    QCOMPARE(doc.problems.size(), 1);
    QVERIFY(doc.problems[0].contains("Memo_BigMoney"));
}

void TestPrinting::customerSheetListsTheWorkspaceRows()
{
    K7_CUSTOMER_FIXTURE(f);
    // scopedTo is given kSeeAllRight and the operator logged in here; the negative checks below
    // show two of the fixture's customers drop out of the list.
    f.loginWith(QStringLiteral("张三"), 1, {30});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all().scopedTo(f.data->db(), f.data->op(),
                                                                     CustomerList::kSeeAllRight)));
    // Row 1 is made current to prove the sheet lists every row of the set, not only the current
    // one, and that the set is put back on row 1 afterwards.
    QVERIFY(f.data->Qry_Cust->setCurrentRow(1));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    // false: the customer sheet is prepared without amount in words.
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_cust", false);
    const QStringList texts = allTexts(doc);
    QVERIFY(texts.contains(QStringLiteral("北京华信国际贸易有限公司")));
    // A name holding %, _ and an apostrophe checks such characters pass from the list to the page
    // unchanged.
    QVERIFY(texts.contains(QStringLiteral("上海100%_O'Neil贸易")));
    QVERIFY(!texts.contains(QStringLiteral("厦门远洋物流")));
    QVERIFY(!texts.contains(QStringLiteral("上海1000贸易")));
    QCOMPARE(f.data->Qry_Cust->currentRow(), 1);
}

void TestPrinting::missingTemplateGivesEmptyReport()
{
    K7_CUSTOMER_FIXTURE(f);
    QTemporaryDir dir;
    // The library points at a folder that does not exist, so no template file can be read.
    ReportLibrary library(dir.filePath("nothing"));
    // loadAll's result has as many entries as the catalog has reports.
    QCOMPARE(library.loadAll().size(), ReportLibrary::catalog().size());
    Report *r = library.find("frx_cust");
    // find still returns the report, now with an empty template, which the later calls use.
    QVERIFY(r->tpl().isEmpty());
    ReportRunner runner(*f.data, library);
    int shown = 0;
    // setShowPreview replaces showing the window with this callback, which receives the built
    // preview; an empty template still gives one page.
    runner.setShowPreview([&](TFrm_Preview &w) {
        ++shown;
        QCOMPARE(w.pageCount(), 1);
    });
    runner.preview(nullptr, "frx_cust", ReportPrinter::Lines::AsHeld);
    QCOMPARE(shown, 1);
    // The designer opens on the empty template with nothing to show.
    TFrm_Designer designer(*r);
    QVERIFY(designer.items().isEmpty());
}

void TestPrinting::previewNavigatesAndExports()
{
    // Three 210 × 100 pages with one text each, built by hand so no database is needed.
    ReportDocument doc;
    for (int i = 0; i < 3; ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10, 80, 10);
        item.text = QStringLiteral("第%1页").arg(i + 1);
        item.family = ReportTemplate::defaultFamily();
        doc.pages << PlacedPage{QSizeF(210, 100), {item}};
    }
    // FakeSeams answers file dialogs from fileNames in order and records every message box in
    // shown.
    FakeSeams seams;
    QTemporaryDir dir;
    TFrm_Preview w(doc, QStringLiteral("请款单"));
    // Zoom starts at 100 and the page at index 0.
    QCOMPARE(w.zoom(), 100);
    QCOMPARE(w.page(), 0);
    // setPage clamps: 5 past the last page lands on index 2, -1 on index 0.
    w.setPage(5);
    QCOMPARE(w.page(), 2);
    w.setPage(-1);
    QCOMPARE(w.page(), 0);
    // The zoom combo box follows a zoom set from code, shown as a percentage.
    w.setZoom(150);
    QCOMPARE(w.findChild<QComboBox *>("ZoomBox")->currentText(), QStringLiteral("150%"));

    // One file name per export, taken in the order the exports run.
    seams.fileNames << dir.filePath("out.pdf") << dir.filePath("out.html")
                    << dir.filePath("out.png");
    QVERIFY(w.exportPdf());
    QVERIFY(w.exportHtml());
    // The image export writes a file per page with the page number appended to the base name, as
    // out_3.png for the third page shows.
    QVERIFY(w.exportImage());
    QVERIFY(QFile::exists(dir.filePath("out.pdf")));
    QVERIFY(QFile::exists(dir.filePath("out_3.png")));
    QFile html(dir.filePath("out.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    // The HTML holds the second page's text while page 0 is shown, so it covers the whole
    // document, not just the visible page.
    QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("第2页")));
    // A cancelled file dialog writes nothing.
    QVERIFY(!w.exportPdf());
    // None of the exports, including the cancelled one, showed a message.
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::designerEditsAndSaves()
{
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    // Edits the shipped customer sheet; its first design item is the text the save below finds
    // first in the first band.
    Report *r = library.find("frx_cust");
    FakeSeams seams;
    TFrm_Designer d(*r);
    const int before = int(d.items().size());
    QVERIFY(before > 0);
    DesignItem *title = d.items().first();
    d.select(title);
    // Two lines, and the vertical alignment the text had stays.
    QCOMPARE(title->object().align & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    // Index 0 of the vertical combo gives top, and index 2 of the horizontal combo gives right, as
    // the saved AlignRight | AlignTop shows.
    d.findChild<QComboBox *>("Combo_VAlign")->setCurrentIndex(0);
    // The text gets a second line holding the [DATE] tag.
    d.findChild<QPlainTextEdit *>("Edit_Text")->setPlainText(QStringLiteral("客户清单\n[DATE]"));
    d.findChild<QDoubleSpinBox *>("Spin_X")->setValue(12);
    d.findChild<QDoubleSpinBox *>("Spin_W")->setValue(100);
    d.findChild<QComboBox *>("Combo_Align")->setCurrentIndex(2);
    d.findChild<QCheckBox *>("Check_Frame")->setChecked(true);
    d.findChild<QCheckBox *>("Check_Stretch")->setChecked(true);

    // addText puts the new text in the band of the selected item.
    DesignItem *added = d.addText();
    QVERIFY(added);
    QCOMPARE(added->band(), title->band());
    d.select(added);
    // Deleting the added text brings the item count back to what it was.
    d.deleteSelected();
    QCOMPARE(d.items().size(), before);
    // A second text is added and kept, so the first band saves with two objects.
    d.select(added = d.addText());
    QVERIFY(d.save());
    QVERIFY(seams.shown.isEmpty());

    ReportTemplate saved;
    QVERIFY(TemplateXml::load(r->file(), &saved));
    // After a successful save the report in memory holds the designed template, so its first band
    // has as many objects as the file's.
    QCOMPARE(int(saved.bands[0].objects.size()), int(r->tpl().bands[0].objects.size()));
    const ReportObject &o = saved.bands[0].objects[0];
    QCOMPARE(o.text, QStringLiteral("客户清单\n[DATE]"));
    QCOMPARE(o.rect.x(), 12.0);
    QCOMPARE(o.rect.width(), 100.0);
    QCOMPARE(o.align, Qt::AlignRight | Qt::AlignTop);
    QVERIFY(o.frame);
    QVERIFY(o.stretch);
    // Stretch was set on the edited title only; the new text keeps it off and carries the default
    // text 文本.
    QVERIFY(!saved.bands[0].objects[1].stretch);
    QCOMPARE(saved.bands[0].objects.size(), 2);
    QCOMPARE(saved.bands[0].objects[1].text, QStringLiteral("文本"));
}

// Each row adds one band type to the small template of header, master band and footer, with the
// index it must land at, the name it gets and its data set. Bands stay ordered by type, so a
// second page header lands at 1 after the first, a summary at 2 before the footer and a footer at
// 3 after the existing one; names count per type, giving PageHeader2 but ColumnHeader1.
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
    // The new master band is expected to carry data set C; the other types carry none.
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
    // The combo's index is the band type's integer value, so the row's type picks the entry
    // directly.
    d.findChild<QComboBox *>("Combo_BandType")->setCurrentIndex(type);
    d.findChild<QPushButton *>("Btn_AddBand")->click();
    // The band just added becomes the current band.
    QCOMPARE(d.currentBand(), index);
    // A text added now goes into the new band.
    d.select(nullptr);
    QCOMPARE(d.addText()->band(), index);

    const ReportTemplate saved = savedTemplate(d, r);
    // The three bands of the small template plus the added one.
    QCOMPARE(saved.bands.size(), 4);
    const ReportBand &added = saved.bands[index];
    QCOMPARE(int(added.type), type);
    QCOMPARE(added.name, name);
    QCOMPARE(added.dataSet, dataSet);
    QCOMPARE(added.objects.size(), 1);
    const QList<ReportBand::Type> types = typesOf(saved);
    // Band order stays sorted by type value after the insert.
    QVERIFY(std::is_sorted(types.cbegin(), types.cend()));
    // The existing bands keep their objects, whichever index the new band took.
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
    // Band 2 is the empty footer and goes without asking; bands 0 and 1 hold one object each, so
    // deleting them asks first and follows the queued answer; band 7 is out of range and nothing
    // happens.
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
    // QList::value gives a default band for index 7, so the name looked up later is empty for that
    // row.
    const QString name = r.tpl().bands.value(band).name;
    QCOMPARE(d.deleteBand(band), deleted);
    QCOMPARE(seams.shown.size(), asked ? 1 : 0);
    // Enter answers 否, as in every question before deleting.
    if (asked)
        QVERIFY(seams.shown.last().buttons & Seams::SafeDefault);
    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands.size(), deleted ? 2 : 3);
    // A surviving band is found again by name; for row 7 the empty name matches no band.
    QCOMPARE(saved.findBand(name) != nullptr, !deleted && band < 3);
    // What is left keeps its objects.
    int objects = 0;
    for (const ReportBand &b : saved.bands)
        objects += int(b.objects.size());
    // Two objects in all: deleting band 0 or 1 takes its one object with it, deleting the empty
    // footer takes none.
    QCOMPARE(objects, 2 - (deleted && band < 2 ? 1 : 0));
    // The designer's items match the objects left in the saved file.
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
    // Selecting the title made its band, 0, current; a page header has no data set, so the combo
    // is disabled.
    QCOMPARE(d.currentBand(), 0);
    auto *height = d.findChild<QDoubleSpinBox *>("Spin_BandHeight");
    auto *dataSet = d.findChild<QComboBox *>("Combo_DataSet");
    QVERIFY(!dataSet->isEnabled());
    // The height spin edits the current band: 33 for the page header.
    height->setValue(33);
    // Switching to the master band loads its own height 6 and data set C into the panel.
    d.setCurrentBand(1);
    QVERIFY(dataSet->isEnabled());
    QCOMPARE(dataSet->currentText(), QStringLiteral("C"));
    QCOMPARE(height->value(), 6.0);
    // Typing a set name into the combo gives it to the current band.
    dataSet->setCurrentText("Bj");
    d.setBandHeight(2, 0);    // too low: the least height
    d.setBandDataSet(0, "S"); // a page header has no data set
    d.setBandDataSet(1, " "); // nor does a master band lose its own

    const ReportTemplate saved = savedTemplate(d, r);
    // The header kept 33 and no set, the master band took Bj and ignored the blank, the footer's 0
    // became the least height 1, and the title kept its x of 15.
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
    // An ordinary file stands where the report's folder should be, so writing blocker/small.fr3
    // fails.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder that is a file: nothing can be written there.
    Report r("small", dir.filePath("blocker/small.fr3"), QStringLiteral("小报表"));
    r.tpl() = smallTemplate();
    FakeSeams seams;
    TFrm_Designer d(r);
    // The design now differs from the report in memory: four bands against three.
    d.addBand(ReportBand::Type::Summary);
    QVERIFY(!d.save());
    // The failed save shows exactly one message, with the error icon.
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
    // Pressed 0.5 below the header's lower edge at 20 and released at 30: the header becomes 30
    // high.
    QTest::newRow("lower edge dragged down") << 20.5 << 30.0 << 30.0;
    // Pressed 0.5 above the edge and dragged to -5: the height stops at the least height 1 instead
    // of going negative.
    QTest::newRow("dragged up past the top") << 19.5 << -5.0 << 1.0;
    // Pressed well inside the band at 5: no edge is grabbed, and the height stays 20.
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
    // The first graphics view found in the designer holds the scene of band items.
    QGraphicsScene *scene = d.findChild<QGraphicsView *>()->scene();
    BandItem *header = nullptr;
    // The page header is the band item with the smallest y, the top of the scene.
    for (QGraphicsItem *i : scene->items())
        if (auto *b = dynamic_cast<BandItem *>(i); b && (!header || b->y() < header->y()))
            header = b;
    QVERIFY(header);
    // Builds a left-button mouse event at item position (10, y), maps it to scene coordinates and
    // sends it straight to the header; a release carries no held buttons, as a real one does.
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
    // Lets queued updates reach the panel before its height spin is read.
    QCoreApplication::processEvents();
    QCOMPARE(d.findChild<QDoubleSpinBox *>("Spin_BandHeight")->value(), height);

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.bands[0].height, height);
    // The master band keeps its 6 and the header keeps its title.
    QCOMPARE(saved.bands[1].height, 6.0);
    QCOMPARE(saved.bands[0].objects.size(), 1);
}

void TestPrinting::designerLines()
{
    QTemporaryDir dir;
    Report r = smallReport(dir);
    // Left and top margins of 10 shift everything the renderer places, which the line's expected
    // end points show.
    r.tpl().page.left = 10;
    r.tpl().page.top = 10;
    FakeSeams seams;
    TFrm_Designer d(r);
    // Nothing selected and band 0 current, so the line goes into the page header.
    d.select(nullptr);
    d.setCurrentBand(0);
    DesignItem *line = d.addLine();
    QCOMPARE(line->band(), 0);
    QCOMPARE(line->object().kind, ReportObject::Kind::Line);
    // A line has no text to edit, so the text box is disabled while it is selected.
    QVERIFY(!d.findChild<QPlainTextEdit *>("Edit_Text")->isEnabled());
    // Moved and turned into a line running up to the right.
    d.findChild<QDoubleSpinBox *>("Spin_X")->setValue(5);
    d.findChild<QDoubleSpinBox *>("Spin_Y")->setValue(4);
    d.findChild<QDoubleSpinBox *>("Spin_W")->setValue(100);
    // A negative height makes the line run upward, from (5, 4) to (105, 1).
    d.findChild<QDoubleSpinBox *>("Spin_H")->setValue(-3);
    // A second line gets its own name and is the one deleted, leaving the title, the master text
    // and the first line: three items.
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
    // Stored as the rectangle between its two end points, keeping the negative height.
    QCOMPARE(o.rect, QRectF(QPointF(5, 4), QPointF(105, 1)));
    // Rendered over empty data, the line's ends move by the margins: (5, 4) + (10, 10) = (15, 14)
    // and (105, 1) + (10, 10) = (115, 11).
    const ReportDocument doc = ReportRenderer(saved, ReportData{}).run();
    const PlacedItem *placed = itemNamed(doc, o.name);
    QVERIFY(placed);
    QCOMPARE(placed->line, QLineF(15, 14, 115, 11));

    // A report without bands gets a page header for its first line.
    Report empty("empty", dir.filePath("empty.fr3"), QStringLiteral("空"));
    // A report whose template has no bands at all.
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
    // A4 turned landscape gives a 297 × 210 sheet.
    QTest::newRow("A4 landscape") << 0 << QSizeF() << true << 15.0 << 15.0 << 1 << QSizeF(297, 210)
                                  << 15.0 << false;
    // The bill paper is 210 × 100 and takes two columns.
    QTest::newRow("bill size in two columns")
        << 1 << QSizeF() << false << 5.0 << 5.0 << 2 << QSizeF(210, 100) << 5.0 << false;
    // Custom paper takes its width and height from the two paper spins.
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
    // The small template starts on the first paper entry.
    QCOMPARE(combo->currentIndex(), 0);
    combo->setCurrentIndex(paper);
    // setCurrentIndex alone does not emit activated, which QComboBox sends only for a user's
    // choice, so the test emits it to run the designer's handler.
    emit combo->activated(paper);
    if (custom.isValid()) {
        d.findChild<QDoubleSpinBox *>("Spin_PaperW")->setValue(custom.width());
        d.findChild<QDoubleSpinBox *>("Spin_PaperH")->setValue(custom.height());
    }
    d.findChild<QCheckBox *>("Check_Landscape")->setChecked(landscape);
    d.findChild<QDoubleSpinBox *>("Spin_MarginLeft")->setValue(left);
    d.findChild<QDoubleSpinBox *>("Spin_MarginRight")->setValue(right);
    d.findChild<QSpinBox *>("Spin_Columns")->setValue(columns);
    // Only the refused margin brings a warning.
    QCOMPARE(seams.shown.size(), warned ? 1 : 0);
    // The panel shows the page as it is, not as refused.
    QCOMPARE(d.findChild<QDoubleSpinBox *>("Spin_MarginRight")->value(), savedRight);
    // The paper choice stays as picked through the later edits.
    QCOMPARE(combo->currentIndex(), paper);

    const ReportTemplate saved = savedTemplate(d, r);
    QCOMPARE(saved.page.size(), sheet);
    QCOMPARE(saved.page.landscape, landscape);
    // The left margin of 100 is accepted; only the right of 105 that follows is refused, leaving
    // 10.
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
    // The cursor stands after the first character of 标题, so the field reference lands between the
    // two.
    QTest::newRow("at the cursor of the selected text")
        << "title"
        << "C"
        << "Company" << 0 << QStringLiteral("标[C.\"Company\"]题");
    // Nothing selected and band 1 current: the field becomes a new text in the master band.
    QTest::newRow("no selection: a new text in the current band")
        << ""
        << "S"
        << "Product" << 1 << QStringLiteral("[S.\"Product\"]");
    // With a line selected, which holds no text, a new text is made in the line's band, 2.
    QTest::newRow("a line selected: a new text in its band")
        << "line"
        << "Bj"
        << "Bj_Money" << 2 << QStringLiteral("[Bj.\"Bj_Money\"]");
    // Choosing the set row itself, with no field under it, inserts nothing.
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
    // Three sets and their fields fill the tree; the one caption is keyed COMPANY and is expected
    // beside Company, so case does not matter in the match.
    d.setFieldNames({{"C", {"Company", "Address"}}, {"Bj", {"Bj_Money"}}, {"S", {"Product"}}});
    d.setFieldCaptions({{"COMPANY", QStringLiteral("公司名称")}});
    d.select(nullptr);
    // The current band decides where a new text goes when no text is selected.
    d.setCurrentBand(band);
    // The line added here is left selected, so the insert must not go into it.
    if (selection == "line") {
        d.addLine();
    } else if (selection == "title") {
        d.select(d.items().first());
        auto *edit = d.findChild<QPlainTextEdit *>("Edit_Text");
        QTextCursor cursor = edit->textCursor();
        // Position 1 is after the first character.
        cursor.setPosition(1);
        edit->setTextCursor(cursor);
    }
    const int before = int(d.items().size());
    auto *tree = d.findChild<QTreeWidget *>("Tree_Fields");
    const QList<QTreeWidgetItem *> sets = tree->findItems(set, Qt::MatchExactly);
    QCOMPARE(sets.size(), 1);
    // Names with their captions beside them, where the grid settings have one.
    QCOMPARE(tree->findItems("C", Qt::MatchExactly)[0]->child(0)->text(1),
             QStringLiteral("公司名称"));
    QCOMPARE(tree->findItems("C", Qt::MatchExactly)[0]->child(1)->text(1), QString());
    QTreeWidgetItem *chosen = sets[0];
    // Descends into the set's child whose first column is the field name; an empty field leaves
    // the set row chosen.
    for (int i = 0; i < chosen->childCount() && !field.isEmpty(); ++i)
        if (chosen->child(i)->text(0) == field)
            chosen = chosen->child(i);
    tree->setCurrentItem(chosen);
    d.findChild<QPushButton *>("Btn_InsertField")->click();

    // Inserting into the selected title adds no item; every other case adds one.
    const bool added = selection != "title";
    QCOMPARE(int(d.items().size()), before + (added ? 1 : 0));
    const ReportTemplate saved = savedTemplate(d, r);
    // The last object of the band is either the edited title or the new text.
    const ReportObject &o = saved.bands[band].objects.last();
    QCOMPARE(o.kind, ReportObject::Kind::Text);
    QCOMPARE(o.text, text);
    // The inserted text names the field as the renderer reads it.
    const auto refs = ReportExpression::references(o.text);
    // A set row inserts nothing, so the unchanged title holds no reference.
    QCOMPARE(refs.size(), field.isEmpty() ? 0 : 1);
    if (!field.isEmpty()) {
        QCOMPARE(refs[0].set, set);
        QCOMPARE(refs[0].field, field);
    }
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::billLongNoteGrowsTheHeader()
{
    K7_CUSTOMER_FIXTURE(f);
    // One sentence repeated three times, long enough to need more than one line.
    const QString note =
        QStringLiteral("请于到港后三日内提货，逾期产生的堆存费用由收货人承担。").repeated(3);
    addBill(f, 2, 10, note);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_Bills", true);
    // Memo10 holds the note; Memo11 and Memo23 are the items the template places below it.
    const PlacedItem *memo = itemNamed(doc, "Memo10");
    const PlacedItem *below = itemNamed(doc, "Memo11");
    const PlacedItem *first = itemNamed(doc, "Memo23");
    QVERIFY(memo && below && first);
    QCOMPARE(memo->text, note);
    // Taller than 6 shows the memo grew with its text.
    QVERIFY(memo->rect.height() > 6);
    // The address row and the cargo lines make room for it.
    QVERIFY(below->rect.top() >= memo->rect.bottom() - 1e-6);
    QVERIFY(first->rect.top() >= below->rect.bottom() - 1e-6);
}

void TestPrinting::billEditorButtons_data()
{
    // Each row names a button of the bill editor by object name and the single request it must
    // make; the first two ask for the amount in words.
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
    // Created before the dialog so every print request from it reaches the recorder.
    RecordingPrinter printer;
    TFrm_AddBill dlg(*f.data, TFrm_AddBill::Mode::Edit);
    auto *b = dlg.findChild<QPushButton *>(button);
    QVERIFY(b);
    b->click();
    // Exactly one request, with the row's report and Lines value.
    QCOMPARE(printer.asked, QStringList{asked});
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::companyChangePrintsAtOnce()
{
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 1, 10);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    // The first prepare prints the company name addBill inserted.
    QVERIFY(allTexts(runner.prepare("frx_Bills", true)).contains(QStringLiteral("澜舟国际物流")));
    // As "公司信息" saves it.
    K7_VERIFY_SQL(f.data->db(), exec("UPDATE Info SET Company = ?", {QStringLiteral("鹭岛货运")}));
    // The same runner prepares again after the change and must read the new name rather than keep
    // the old one.
    const QStringList texts = allTexts(runner.prepare("frx_Bills", true));
    QVERIFY2(texts.contains(QStringLiteral("鹭岛货运")), qPrintable(texts.join('|')));
    QVERIFY(!texts.contains(QStringLiteral("澜舟国际物流")));
}

void TestPrinting::previewFindsAndExportsXlsx()
{
    ReportDocument doc;
    // Three pages: the first two each hold 合计 as their second text, placed at x 110, the third
    // holds only 上海.
    const QList<QStringList> pages{{QStringLiteral("北京华信"), QStringLiteral("合计")},
                                   {QStringLiteral("厦门远洋"), QStringLiteral("合计")},
                                   {QStringLiteral("上海")}};
    for (const QStringList &texts : pages) {
        PlacedPage page{QSizeF(210, 100), {}};
        for (int i = 0; i < texts.size(); ++i) {
            PlacedItem item;
            item.rect = QRectF(10 + 100 * i, 10, 80, 10);
            item.text = texts[i];
            item.family = ReportTemplate::defaultFamily();
            page.items << item;
        }
        doc.pages << page;
    }
    FakeSeams seams;
    TFrm_Preview w(doc, QStringLiteral("对账单"));
    // Next, next, round again, back.
    for (const auto &[forward, page] :
         QList<QPair<bool, int>>{{true, 0}, {true, 1}, {true, 0}, {false, 1}}) {
        QVERIFY(w.find(QStringLiteral("合计"), forward));
        QCOMPARE(w.page(), page);
        // The found rectangle is the item's own, in page millimetres.
        QCOMPARE(w.found(), QRectF(110, 10, 80, 10));
    }
    // Shown under a yellow marker.
    const QImage shown = w.findChild<QLabel *>("PageView")->pixmap().toImage();
    // A point inside the found rectangle, 185 mm across and 15 mm down, in pixels at 96 per inch
    // at zoom 100: 185 / 25.4 × 96 ≈ 699 and 15 / 25.4 × 96 ≈ 57.
    const QColor marked = shown.pixelColor(qRound(185 / 25.4 * 96), qRound(15 / 25.4 * 96));
    // Yellow: red and green high, blue low.
    QVERIFY2(marked.red() > 200 && marked.green() > 200 && marked.blue() < 200,
             qPrintable(marked.name()));
    QVERIFY(w.find(QStringLiteral("上海")));
    QCOMPARE(w.page(), 2);
    // A text found nowhere shows a message naming it and clears the found rectangle.
    QVERIFY(!w.find(QStringLiteral("广州")));
    QCOMPARE(seams.lastText(), QStringLiteral("未找到“广州”"));
    QCOMPARE(w.found(), QRectF());

    // One row per page here, holding that page's texts in their order.
    QCOMPARE(SheetExport::rows(doc),
             (QList<QStringList>{{QStringLiteral("北京华信"), QStringLiteral("合计")},
                                 {QStringLiteral("厦门远洋"), QStringLiteral("合计")},
                                 {QStringLiteral("上海")}}));
    QTemporaryDir dir;
    seams.fileNames << dir.filePath("out.xlsx");
    QVERIFY(w.exportXlsx());
    QFile xlsx(dir.filePath("out.xlsx"));
    QVERIFY(xlsx.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip archive, so it starts with the bytes PK.
    QCOMPARE(xlsx.read(2), QByteArray("PK"));
    // A path in a folder that does not exist makes the export fail with an error message.
    seams.fileNames << dir.filePath("missing/out.xlsx");
    QVERIFY(!w.exportXlsx());
    QCOMPARE(seams.shown.last().caption, QStringLiteral("错误"));
}

// A prepared report saved from the preview opens again with exactly its pages; a file that
// is no prepared report is refused and the pages shown stay.
void TestPrinting::preparedReportSavesAndOpens()
{
    K7_CUSTOMER_FIXTURE(f);
    // Thirty lines give several pages, so the file must carry more than one.
    addBill(f, 30, 10);
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_dz", true);
    QVERIFY(doc.pages.size() > 1);
    FakeSeams seams;
    TFrm_Preview w(doc, QStringLiteral("对账单"));
    const QString file = dir.filePath("对账单.k7p");
    seams.fileNames << file;
    QVERIFY(w.savePrepared());

    // A second preview that starts empty opens the saved file.
    TFrm_Preview other(ReportDocument{}, QStringLiteral("空"));
    seams.fileNames << file;
    QVERIFY(other.openPrepared());
    QCOMPARE(other.pageCount(), int(doc.pages.size()));
    for (int p = 0; p < doc.pages.size(); ++p) {
        // Each page matches in size and texts, and each item in rectangle, sides and font size.
        QCOMPARE(other.document().pages[p].size, doc.pages[p].size);
        QCOMPARE(other.document().texts(p), doc.texts(p));
        const QList<PlacedItem> &a = doc.pages[p].items;
        const QList<PlacedItem> &b = other.document().pages[p].items;
        QCOMPARE(b.size(), a.size());
        for (int i = 0; i < a.size(); ++i) {
            QCOMPARE(b[i].rect, a[i].rect);
            QCOMPARE(b[i].sides, a[i].sides);
            QCOMPARE(b[i].fontSize, a[i].fontSize);
        }
        // Painting both at zoom 50 must give identical images, so nothing drawn is lost through
        // the file.
        QCOMPARE(PagePainter::image(other.document().pages[p], 50),
                 PagePainter::image(doc.pages[p], 50));
    }
    // A preview opened from a prepared file offers no page set-up.
    QVERIFY(!other.canSetUpPage());

    // A file of plain text is refused with a message, and the pages already shown stay.
    QFile junk(dir.filePath("junk.k7p"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a report");
    junk.close();
    seams.fileNames << junk.fileName();
    QVERIFY(!other.openPrepared());
    QVERIFY(seams.lastText().contains(QStringLiteral("不是本程序保存的报表文件")));
    QCOMPARE(other.pageCount(), int(doc.pages.size()));
    // Cut short: damaged, refused whole.
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(dir.filePath("cut.k7p"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The first half of a real file must be refused as damaged rather than opened partly.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    seams.fileNames << cut.fileName();
    QVERIFY(!other.openPrepared());
    QVERIFY(seams.lastText().contains(QStringLiteral("报表文件已损坏")));
}

// "设计" in the preview opens the designer on the same report for an operator with right 40.
void TestPrinting::previewOpensTheDesigner_data()
{
    QTest::addColumn<bool>("mayDesign");
    QTest::newRow("with 报表设置") << true;
    QTest::newRow("without") << false;
}

void TestPrinting::previewOpensTheDesigner()
{
    QFETCH(bool, mayDesign);
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 1, 10);
    // Both rows hold right 31; the first adds 40.
    f.loginWith("张三", 1, mayDesign ? QList<int>{31, 40} : QList<int>{31});
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    // Progress always answers to go on, so preparation is never cancelled.
    runner.setProgress([](int) { return true; });
    QStringList designed;
    // The designer window is not shown; its title is recorded instead.
    runner.setShowDesigner([&](TFrm_Designer &d) { designed << d.windowTitle(); });
    bool could = false;
    // The preview tries to open the designer whatever canDesign says; without the right nothing
    // opens.
    runner.setShowPreview([&](TFrm_Preview &w) {
        could = w.canDesign();
        w.design();
    });
    runner.previewWithAmountInWords(nullptr, "frx_dz", ReportPrinter::Lines::AsHeld);
    QCOMPARE(could, mayDesign);
    // The designer's title ends with the report's caption.
    QCOMPARE(designed,
             mayDesign ? QStringList{QStringLiteral("报表设计 - 对账单")} : QStringList());
}

// Sending pages to a printer is heard page by page; 取消 stops the job there.
void TestPrinting::printToHearsEachPage()
{
    ReportDocument doc;
    for (int i = 0; i < 3; ++i) {
        PlacedItem item;
        item.rect = QRectF(10, 10, 80, 10);
        item.text = QStringLiteral("第%1页").arg(i + 1);
        item.family = ReportTemplate::defaultFamily();
        doc.pages << PlacedPage{QSizeF(210, 100), {item}};
    }
    TFrm_Preview w(doc, QStringLiteral("对账单"));
    QTemporaryDir dir;
    // cancelAt 0 never equals a page count, so all three pages print; 2 stops after the second.
    for (int cancelAt : {0, 2}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p%1.pdf").arg(cancelAt)));
        QList<int> heard;
        // The callback hears the number of pages sent so far and returns false to stop.
        const bool printed = w.printTo(printer, [&](int pages) {
            heard << pages;
            return pages != cancelAt;
        });
        // A stopped job reports failure.
        QCOMPARE(printed, cancelAt == 0);
        QCOMPARE(heard, cancelAt == 0 ? (QList<int>{1, 2, 3}) : (QList<int>{1, 2}));
    }
}

// Turned to portrait in the preview, the customer sheet is laid out again on it.
void TestPrinting::previewPageSetUpLaysOutAgain()
{
    K7_CUSTOMER_FIXTURE(f);
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    int shown = 0;
    // Checked inside the callback, while the preview exists.
    runner.setShowPreview([&](TFrm_Preview &w) {
        ++shown;
        QVERIFY(w.canSetUpPage());
        // The customer sheet is laid out landscape at 297 × 210.
        QCOMPARE(w.document().pages[0].size, QSizeF(297, 210));
        ReportPage page = w.pageSetUp();
        page.landscape = false;
        // Applying the page set-up lays the report out again, turning the pages to 210 × 297.
        w.applyPageSetUp(page);
        QCOMPARE(w.document().pages[0].size, QSizeF(210, 297));
        // The rows are still there after the new layout.
        QVERIFY(allTexts(w.document()).contains(QStringLiteral("厦门远洋物流")));
        // The footer sits at the foot of the taller page.
        for (const PlacedItem &i : w.document().pages[0].items)
            QVERIFY(i.rect.bottom() <= 297 - 10 + 1e-6);
    });
    runner.preview(nullptr, "frx_cust", ReportPrinter::Lines::AsHeld);
    QCOMPARE(shown, 1);
    // The template itself keeps its paper.
    QVERIFY(library.find("frx_cust")->tpl().page.landscape);
}

// The customer sheet over enough customers for several pages, its preparation answered 取消
// after the second page: no preview, no message; a page set-up cancelled the same way keeps
// the pages shown.
void TestPrinting::cancelledPreparationShowsNothing()
{
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    // Eighty extra customers, coded P000 to P079 with the number padded to three digits, make the
    // sheet long enough for several pages.
    for (int i = 0; i < 80; ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES (?, ?, ?)",
                               {QStringLiteral("P%1").arg(i, 3, 10, QChar(u'0')),
                                QStringLiteral("批量公司%1").arg(i), QStringLiteral("Admin")}));
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    FakeSeams seams;
    QList<int> heard;
    int shown = 0;
    runner.setShowPreview([&](TFrm_Preview &) { ++shown; });
    // Returns false once the second page is reported, cancelling preparation there.
    runner.setProgress([&](int pages) {
        heard << pages;
        return pages < 2;
    });
    runner.preview(nullptr, "frx_cust", ReportPrinter::Lines::AsHeld);
    // Progress was heard for pages 1 and 2 and then no more.
    QCOMPARE(heard, (QList<int>{1, 2}));
    // A cancelled preparation shows no preview and no message.
    QCOMPARE(shown, 0);
    QVERIFY(seams.shown.isEmpty());

    heard.clear();
    bool cancel = false;
    // Goes on until the flag is set inside the preview.
    runner.setProgress([&](int pages) {
        heard << pages;
        return !cancel;
    });
    runner.setShowPreview([&](TFrm_Preview &w) {
        ++shown;
        const int pages = w.pageCount();
        QVERIFY(pages >= 3);
        // Set before the page set-up, so its new layout is cancelled on its first page.
        cancel = true;
        ReportPage page = w.pageSetUp();
        page.landscape = false;
        w.applyPageSetUp(page);
        // The cancelled layout leaves the page count, the landscape size and the landscape setting
        // as they were.
        QCOMPARE(w.pageCount(), pages);
        QCOMPARE(w.document().pages[0].size, QSizeF(297, 210));
        QVERIFY(w.pageSetUp().landscape);
    });
    runner.preview(nullptr, "frx_cust", ReportPrinter::Lines::AsHeld);
    QCOMPARE(shown, 1);
    QCOMPARE(heard.last(), 1); // the page set-up asked once and was answered 取消
    QVERIFY(seams.shown.isEmpty());
}

void TestPrinting::fieldCaptionsFromGridSettings()
{
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    // T_FieldShow is emptied so only the four rows below count.
    K7_VERIFY_SQL(db, exec("DELETE FROM T_FieldShow"));
    // Two tables give a caption for the company field under different spellings, and one row has
    // an empty name.
    for (const auto &[table, field, name] : QList<std::tuple<QString, QString, QString>>{
             {"custom", "Company", QStringLiteral("公司名称")},
             {"sale", "COMPANY", QStringLiteral("另一个名称")},
             {"sale", "hj", QStringLiteral("费用总计")},
             {"sale", "Note", QString()}})
        K7_VERIFY_SQL(db, exec("INSERT INTO T_FieldShow (TableName, Field, Name) VALUES (?, ?, ?)",
                               {table, field, name}));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    // Keys come out lower-case: company is expected to give the custom table's caption over the
    // sale table's, and hj its own.
    const QHash<QString, QString> captions = ReportRunner(*f.data, library).fieldCaptions();
    QCOMPARE(captions.value("company"), QStringLiteral("公司名称"));
    QCOMPARE(captions.value("hj"), QStringLiteral("费用总计"));
    // A field whose caption is empty gets no entry at all.
    QVERIFY(!captions.contains("note"));
}

void TestPrinting::shippedTemplatesToPdf_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("amountInWords");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    // Line amounts of 266.9776 as stored: shown with two decimals, the sum too.
    const QStringList bill{QStringLiteral("澜舟国际物流"),
                           QStringLiteral("KH2026120100000123"),
                           QStringLiteral("北京华信国际贸易有限公司"),
                           QStringLiteral("包装费"),
                           QStringLiteral("50.00"),
                           QStringLiteral("20.00"),
                           QStringLiteral("30.00"),
                           QStringLiteral("100.00"),
                           QStringLiteral("货物合计:"),
                           QStringLiteral("266.98"),
                           QStringLiteral("533.96"),
                           QStringLiteral("备注"),
                           QStringLiteral("加急"),
                           QStringLiteral("697.68"),
                           QStringLiteral("大写金额"),
                           AmountInWords(897.68),
                           QStringLiteral("费用合计"),
                           QStringLiteral("897.68"),
                           QStringLiteral("第1页 共1页")};
    // The raw stored amounts and the caption 销售单 must never reach the PDF.
    const QStringList raw{QStringLiteral("266.9776"), QStringLiteral("533.9552"),
                          QStringLiteral("销售单")};
    // Each bill report must show its own caption and not the other one's.
    QTest::newRow("请款单") << "frx_Bills" << true << bill + QStringList{QStringLiteral("请款单")}
                            << raw + QStringList{QStringLiteral("对账单")};
    QTest::newRow("对账单") << "frx_dz" << true << bill + QStringList{QStringLiteral("对账单")}
                            << raw + QStringList{QStringLiteral("请款单")};
    // The customer sheet fits the fixture's customers on one page.
    QTest::newRow("客户基础资料") << "frx_cust" << false
                                  << QStringList{QStringLiteral("客户基础资料"),
                                                 QStringLiteral("北京华信国际贸易有限公司"),
                                                 QStringLiteral("上海100%_O'Neil贸易"),
                                                 QStringLiteral("厦门远洋物流"),
                                                 QStringLiteral("第1页 共1页")}
                                  << QStringList();
    // The envelope prints the customer and the postcode from addBill's Info row.
    QTest::newRow("信封") << "frx_Envelop" << false
                          << QStringList{QStringLiteral("北京华信国际贸易有限公司"),
                                         QStringLiteral("邮编：361000")}
                          << QStringList();
    // The label is checked only for problems, matching letters and embedded fonts.
    QTest::newRow("货物标签") << "frx_EnveLabel" << false << QStringList() << QStringList();
    QTest::newRow("货品") << "frx_goods" << false << QStringList{QStringLiteral("货品资料")}
                          << QStringList();
}

// Each shipped template over a small bill: every character drawn on a page is in the PDF's
// text layer (and nothing else is), the figures read as printed, fonts are embedded.
void TestPrinting::shippedTemplatesToPdf()
{
    QFETCH(QString, report);
    QFETCH(bool, amountInWords);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    K7_NEED_PROGRAM("pdftotext");
    K7_NEED_PROGRAM("pdffonts");
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    // The fees and the lines before the sets read them.
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_sale SET baozhuang = 50, tihuo = 20, baojia = 30, zafei = 100, "
                       "ys = 697.68 WHERE BillCode = 'C01S'"));
    // The fees 50 + 20 + 30 + 100 = 200 stand beside ys 697.68, and the total 897.68 is what the
    // amount in words spells.
    addBill(f, 2, 897.68, QStringLiteral("加急"), QStringLiteral("KH2026120100000123"));
    // Every line amount becomes 266.9776 after addBill; two lines sum to 533.9552, expected
    // printed as 266.98 and 533.96.
    K7_VERIFY_SQL(db, exec("UPDATE T_SaleDetail SET SaleMoney = 266.9776"));
    // The detail link is refreshed so the workspace's detail set reads the new amounts.
    f.data->billDetailLink()->refresh();

    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    const ReportDocument doc = ReportRunner(*f.data, library).prepare(report, amountInWords);
    // Every shipped template must prepare without problems.
    QCOMPARE(doc.problems, QStringList());
    // K7_KEEP_PDF_DIR keeps the files, to look at them.
    const QString keep = qEnvironmentVariable("K7_KEEP_PDF_DIR");
    // Written into the temporary folder unless K7_KEEP_PDF_DIR names a folder, where the file
    // takes the report's name.
    const QString pdf = keep.isEmpty() ? dir.filePath("out.pdf") : keep + u'/' + report + ".pdf";
    QString error;
    QVERIFY2(PagePainter::writePdf(doc, pdf, &error), qPrintable(error));
    // Page by page, the letters in the PDF's text layer must equal the letters drawn on that page,
    // so nothing is missing from or added to it.
    for (int p = 0; p < doc.pages.size(); ++p)
        QCOMPARE(PrintingTools::letters(PrintingTools::pdfText(pdf, p + 1)),
                 PrintingTools::drawnLetters(doc, p));
    const QString text = PrintingTools::pdfText(pdf);
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(e + QStringLiteral(" not in:\n") + text));
    for (const QString &a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral(" in:\n") + text));
    // Every font pdffonts lists must be embedded; a failure names the font.
    for (const auto &[name, embedded] : PrintingTools::pdfFonts(pdf))
        QVERIFY2(embedded, qPrintable(name));
}

// The quotation button prints the quotation the workspace stands on, not a bill.
void TestPrinting::quotationPrintsTheQuotation()
{
    K7_NEED_PROGRAM("pdftotext");
    K7_CUSTOMER_FIXTURE(f);
    addBill(f, 2, 897.68);
    Database &db = f.data->db();
    // A second quotation for the same customer, so the test must pick its own out of several.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_bj (CustCode, billcode) VALUES ('C01', 'BJ-OTHER')"));
    // The fixture's quotation C01B is renamed and filled in; the note in jiage is one the printout
    // must leave out.
    K7_VERIFY_SQL(
        db, exec("UPDATE T_bj SET billcode = ?, bjdate = ?, sf = ?, md = ?, fs = ?, Memo = ?, "
                 "yaoqiu = ?, daili = ?, shixiao = ?, bj = ?, jiage = ?, bjr = ?, tel = ?, "
                 "fax = ?, email = ? WHERE billcode = 'C01B'",
                 {QStringLiteral("BJ20261201001"), QDate(2026, 12, 1), QStringLiteral("厦门"),
                  QStringLiteral("汉堡"), QStringLiteral("海运整箱"),
                  QStringLiteral("五金配件 3 托"), QStringLiteral("12月20日前开船"),
                  QStringLiteral("汉堡远航代理"), QStringLiteral("约32天"),
                  QStringLiteral("20GP 每柜 USD 1,250，含码头费"), QStringLiteral("成本 USD 980"),
                  QStringLiteral("王丽"), QStringLiteral("0592-5551234"),
                  QStringLiteral("0592-5554321"), QStringLiteral("wangli@lanzhou.example")}));
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    // The quotation set is refreshed after the changes, then walked for the row with the new
    // number, which is made current.
    f.data->dailyLink()->refresh();
    RecordSet *quotes = f.data->Qry_Daily;
    bool found = false;
    for (int row = 0; row < quotes->rowCount() && !found; ++row)
        if (quotes->value(row, QStringLiteral("billcode")).toString() == "BJ20261201001")
            found = quotes->setCurrentRow(row);
    QVERIFY(found);

    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    // The quotation prints without amount in words, on one page.
    const ReportDocument doc = ReportRunner(*f.data, library).prepare("frx_bj", false);
    QCOMPARE(doc.problems, QStringList());
    QCOMPARE(doc.pages.size(), 1);
    const QString keep = qEnvironmentVariable("K7_KEEP_PDF_DIR");
    const QString pdf = keep.isEmpty() ? dir.filePath("bj.pdf") : keep + "/quotation.pdf";
    QString error;
    QVERIFY2(PagePainter::writePdf(doc, pdf, &error), qPrintable(error));
    const QString text = PrintingTools::pdfText(pdf);
    for (const char *e : {"澜舟国际物流",
                          "报价单",
                          "BJ20261201001",
                          "2026-12-01",
                          "北京华信国际贸易有限公司",
                          "始发地→目的地",
                          "厦门 → 汉堡",
                          "运输方式",
                          "海运整箱",
                          "货物描述",
                          "五金配件 3 托",
                          "要求",
                          "12月20日前开船",
                          "代理",
                          "汉堡远航代理",
                          "时效",
                          "约32天",
                          "价格说明",
                          "20GP 每柜 USD 1,250，含码头费",
                          "报价人",
                          "王丽",
                          "0592-5551234",
                          "0592-5554321",
                          "wangli@lanzhou.example"})
        QVERIFY2(text.contains(QString::fromUtf8(e)),
                 qPrintable(QString::fromUtf8(e) + '\n' + text));
    // Neither a bill's cargo lines nor the office's own cost notes reach the customer.
    for (const char *a : {"销售单", "货1", "商品名称", "C01S", "BJ-OTHER", "成本 USD 980"})
        QVERIFY2(!text.contains(QString::fromUtf8(a)),
                 qPrintable(QString::fromUtf8(a) + '\n' + text));

    // Its files and print job carry its number, a bill's the bill's.
    ReportRunner runner(*f.data, library);
    // Progress never cancels, so each preview callback runs.
    runner.setProgress([](int) { return true; });
    QStringList proposed;
    // proposedFile gives the file name the preview offers for saving with the given extension.
    runner.setShowPreview([&](TFrm_Preview &w) { proposed << w.proposedFile(".pdf"); });
    runner.preview(nullptr, "frx_bj", ReportPrinter::Lines::AsHeld);
    runner.previewWithAmountInWords(nullptr, "frx_Bills", ReportPrinter::Lines::AsHeld);
    runner.previewWithAmountInWords(nullptr, "frx_dz", ReportPrinter::Lines::AsHeld);
    QCOMPARE(proposed.size(), 3);
    // The name is the caption and the document number: the quotation's number for the quotation,
    // the bill's code for both bill reports.
    QVERIFY2(proposed[0].endsWith(QStringLiteral("/报价单 BJ20261201001.pdf")),
             qPrintable(proposed[0]));
    QVERIFY2(proposed[1].endsWith(QStringLiteral("/请款单 C01S.pdf")), qPrintable(proposed[1]));
    QVERIFY2(proposed[2].endsWith(QStringLiteral("/对账单 C01S.pdf")), qPrintable(proposed[2]));
}

void TestPrinting::paperAndJobName_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("sizeId");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("name");
    QTest::newRow("A4 landscape") << QSizeF(297, 210) << int(QPageSize::A4)
                                  << int(QPageLayout::Landscape) << "A4";
    QTest::newRow("A4 portrait") << QSizeF(210, 297) << int(QPageSize::A4)
                                 << int(QPageLayout::Portrait) << "A4";
    QTest::newRow("bill paper") << QSizeF(210, 100) << int(QPageSize::Custom)
                                << int(QPageLayout::Portrait) << "210 x 100 mm";
    QTest::newRow("envelope") << QSizeF(220, 200) << int(QPageSize::Custom)
                              << int(QPageLayout::Portrait) << "220 x 200 mm";
}

void TestPrinting::paperAndJobName()
{
    QFETCH(QSizeF, size);
    QFETCH(int, sizeId);
    QFETCH(int, orientation);
    QFETCH(QString, name);
    // pageLayout maps a size in mm to a Qt layout: A4 in either orientation is recognised as A4,
    // any other size becomes a custom page named "W x H mm" and stays portrait, as 220 × 200 shows
    // though it is wider than tall.
    const QPageLayout layout = PrintSetup::pageLayout(size);
    QCOMPARE(int(layout.pageSize().id()), sizeId);
    QCOMPARE(int(layout.orientation()), orientation);
    QCOMPARE(layout.pageSize().name(), name);
    // The full rectangle in mm equals the size passed in, turned or not.
    QCOMPARE(layout.fullRect(QPageLayout::Millimeter).size(), size);
    ReportDocument doc;
    doc.pages << PlacedPage{size, {}};
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // prepare copies the job name to the document name, sets the orientation from the document's
    // page and turns on full-page mode, in which Qt's coordinates start at the paper's corner
    // rather than inside the printable area.
    PrintSetup::prepare(printer, doc, QStringLiteral("请款单 KH1"));
    QCOMPARE(printer.docName(), QStringLiteral("请款单 KH1"));
    QCOMPARE(int(printer.pageLayout().orientation()), orientation);
    QVERIFY(printer.fullPage());
}

void TestPrinting::printsOnACupsQueue_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QString>("inFileName");
    // Direct rows print every page; the range row prints pages 2 to 3 of the bill. Points are the
    // expected page size, 72 pt per 25.4 mm: 297 × 210 mm is 842 × 595 pt and 210 × 100 mm is
    // 595.3 × 283.5 pt. inFileName is text the arriving file's name must contain, empty when any
    // name will do.
    QTest::newRow("customer sheet, direct") << "frx_cust" << 0 << 0 << QSizeF(842, 595) << "";
    QTest::newRow("bill, direct") << "frx_Bills" << 0 << 0 << QSizeF(595.3, 283.5)
                                  << "KH2026120100000123";
    QTest::newRow("bill, pages 2 to 3")
        << "frx_Bills" << 2 << 3 << QSizeF(595.3, 283.5) << "KH2026120100000123";
}

// Printed through the machine's CUPS to a cups-pdf queue the test command sets up; the PDF
// that arrives has the report's pages on the report's paper.
void TestPrinting::printsOnACupsQueue()
{
    QFETCH(QString, report);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(QSizeF, points);
    QFETCH(QString, inFileName);
    // The printer path does not depend on the database, so it runs only on the SQLite run.
    if (qEnvironmentVariable("K7_TEST_BACKEND") == QLatin1String("postgresql"))
        QSKIP("the printer does not depend on the database: printed once, on SQLite");
    // Without a queue the test fails on a CI machine unless K7_CUPS_SKIP gives a reason, and
    // elsewhere is skipped with that reason or a hint.
    const QString queue = qEnvironmentVariable("K7_TEST_PRINTER");
    if (queue.isEmpty()) {
        const QString why = qEnvironmentVariable("K7_CUPS_SKIP");
        if (why.isEmpty() && !qEnvironmentVariable("CI").isEmpty())
            QFAIL("no CUPS queue: run the tests with ./k7 test");
        QSKIP(qPrintable(QStringLiteral("no CUPS queue: ") +
                         (why.isEmpty() ? QStringLiteral("run the tests with ./k7 test") : why)));
    }
    K7_NEED_PROGRAM("pdfinfo");
    K7_CUSTOMER_FIXTURE(f);
    // Twelve lines on the bill paper give at least three pages, which the range 2 to 3 needs.
    addBill(f, 12, 897.68, QStringLiteral("加急"), QStringLiteral("KH2026120100000123"));
    QTemporaryDir dir;
    ReportLibrary library(dir.path());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    // Only the bill is prepared with amount in words, and only its job name carries the bill code.
    const bool bill = report == QLatin1String("frx_Bills");
    TFrm_Preview w(runner.prepare(report, bill), library.find(report)->caption());
    w.setJobName(runner.jobName(library.find(report)->caption(), bill));
    QVERIFY(!bill || w.jobName().endsWith(QStringLiteral(" KH2026120100000123")));
    // A range of 2 to 3 expects 3 - 2 + 1 = 2 pages; fromPage 0 means the whole report.
    const int expectedPages = fromPage ? toPage - fromPage + 1 : w.pageCount();
    QVERIFY(w.pageCount() >= (bill ? 3 : 1));

    // The PDF files already in K7_CUPS_PDF_OUT are noted so only a new one counts as arrived.
    const QDir out(qEnvironmentVariable("K7_CUPS_PDF_OUT"));
    const QStringList before = out.entryList({"*.pdf"}, QDir::Files);
    // printDirect must succeed and show no message; the range row instead builds a QPrinter on the
    // named queue, prepares it as the job would be and sets the page range.
    if (fromPage == 0) {
        FakeSeams seams;
        QVERIFY(w.printDirect());
        QVERIFY(seams.shown.isEmpty());
    } else {
        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        PrintSetup::prepare(printer, w.document(), w.jobName());
        printer.setFromTo(fromPage, toPage);
        QVERIFY(w.printTo(printer));
    }
    QString arrived;
    // Polls every 200 ms up to 300 times, a minute in all, for a PDF not in the earlier list.
    for (int i = 0; i < 300 && arrived.isEmpty(); ++i) {
        QTest::qWait(200);
        for (const QString &file : out.entryList({"*.pdf"}, QDir::Files))
            if (!before.contains(file))
                arrived = out.filePath(file);
    }
    QVERIFY2(!arrived.isEmpty(), "nothing arrived from the CUPS queue within a minute");
    QTest::qWait(500); // cups-pdf may still be writing
    QVERIFY(arrived.contains(inFileName));
    const QString info = PrintingTools::run("pdfinfo", {arrived});
    // pdfinfo's Pages and Page size lines give the page count and the sheet size in points.
    const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    QCOMPARE(pages.captured(1).toInt(), expectedPages);
    const auto size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts").match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // A landscape job comes out as the printer feeds it: the sheet upright, the page turned.
    const double sw = size.captured(1).toDouble(), sh = size.captured(2).toDouble();
    // A landscape page counts as turned when the sheet comes out portrait; then the sheet's height
    // is compared with the page's width and its width with the page's height, each within 2 pt.
    const bool turned = points.width() > points.height() && sh > sw;
    QVERIFY2(std::abs((turned ? sh : sw) - points.width()) < 2 &&
                 std::abs((turned ? sw : sh) - points.height()) < 2,
             qPrintable(info));
}

// QTEST_MAIN builds the application object the widgets need and runs every slot; the moc include
// supplies the meta-object code for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
