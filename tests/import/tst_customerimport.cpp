/*
 * Tests the customer import against a data module with a logged-in operator and a fixed clock. It
 * covers CustomerImport's prefill, mapping checks and row import, both on SheetData held in memory
 * and on rows streamed from a file. The TFrm_Import dialog is driven through FakeSeams, which
 * supplies answers and file names and records each message shown. Workbooks come from writeXlsx,
 * writeTinyXls, FailedRows and GridExport and are read back with SheetReader. Dialog tests prefill
 * T_Import from the sheet's headers first, and results are checked in the Custom and T_ChangeLog
 * tables and in the recorded texts.
 */
#include "demo/demodata.h"
#include "import/customerimport.h"
#include "import/failedrows.h"
#include "import/importdialog.h"
#include "import/importstart.h"
#include "import/sheetreader.h"
#include "model/apphome.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "model/schema.h"
#include "support/fakeseams.h"
#include "support/hostiletexts.h"
#include "support/testdatamodule.h"
#include "tinyxls.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridsettings.h"
#include "widgets/textlimitbox.h"
#include "xlsxfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using CustomerImport::Mapping;
using Mappings = QList<Mapping>;

namespace {

// The time the clock reports during every test, so an AddDate the import fills in can be compared
// exactly.
const QDateTime kNow(QDate(2025, 6, 30), QTime(14, 15, 16));

// A data module with the operator "Admin" logged in and the clock fixed.
struct ImportFixture : TestDataModule
{
    // Logging in is skipped when no data module was made, so construction never touches a null
    // module.
    ImportFixture()
    {
        if (data)
            data->op().login(data->db(), QStringLiteral("Admin"), 0);
        Clock::setFixed(kNow);
    }
    // Resetting the clock here keeps the fixed time from leaking into tests that run later in the
    // same process.
    ~ImportFixture() { Clock::reset(); }
    Database &db() { return data->db(); }
};

// The mapping headers of the customer table in ImportID order, so tests can compare them by
// position and slice them with mid().
QStringList fFields(Database &db)
{
    QStringList out;
    for (const QVariantList &r :
         db.rows("SELECT F_Field FROM T_Import WHERE tablename = 'custom' ORDER BY ImportID"))
        out << r.value(0).toString();
    return out;
}

// The column name is pasted into the statement text while the code is bound as a parameter.
// Callers therefore pass only column names written in the test.
QVariant customer(Database &db, const QString &code, const char *column)
{
    return db.value(
        QStringLiteral("SELECT %1 FROM Custom WHERE CustCode = ?").arg(QLatin1String(column)),
        {code});
}

int customers(Database &db)
{
    return db.value("SELECT COUNT(*) FROM Custom").toInt();
}

// The dialog's failure list, a row as "sheet row|code|name|reason".
QStringList failureRows(TFrm_Import &dlg)
{
    // Returns an empty list when the view or its model is missing, so a dialog without a list
    // compares equal to one with no failures.
    auto *view = dlg.findChild<QTableView *>("Memo_Failed");
    QStringList out;
    if (!view || !view->model())
        return out;
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->data(m->index(r, c)).toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// Registers Mappings so it can serve as a QTest data column in checkMappings_data.
Q_DECLARE_METATYPE(Mappings)

class TestCustomerImport : public QObject
{
    Q_OBJECT
private slots:
    void hostileTextsInEveryColumn();
    void prefill();
    void activeMappings();
    void checkMappings_data();
    void checkMappings();
    void importRows();
    void headerOnlySheet();
    void dialogLayout();
    void dialogImportsOnce();
    void dialogRefusals_data();
    void dialogRefusals();
    void help();
    void prepare_data();
    void prepare();
    void prefillByName_data();
    void prefillByName();
    void blankRowsAndSheetRows();
    void trialWritesNothing();
    void cancelKeepsRowsDone();
    void failedRowsImportAgain();
    void streamedRows();
    void dialogTrialThenImport();
    void dialogCancelStopsTheImport();
    void failureList_data();
    void failureList();
    void roundTripOfExport();

private:
    QTemporaryDir m_dir;
};

// The headers go to the first mapping rows by position; later rows keep what they had.
void TestCustomerImport::prefill()
{
    K7_DATA_MODULE(ImportFixture, f);
    const QStringList before = fFields(f.db());
    // Sixty characters, ten more than a mapping header keeps, as the comparison with left(50)
    // shows.
    const QString longHeader(60, u'长');
    QString error;
    QVERIFY2(CustomerImport::prefill(f.db(), "custom", {"代码", "名称", longHeader}, &error),
             qPrintable(error));
    const QStringList after = fFields(f.db());
    // The count is the same before and after, so prefill only overwrites existing mapping rows and
    // never adds any.
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(0, 3), (QStringList{"代码", "名称", longHeader.left(50)}));
    QCOMPARE(after.mid(3), before.mid(3));
}

void TestCustomerImport::activeMappings()
{
    K7_DATA_MODULE(ImportFixture, f);
    // Clears every header first, so only the four rows set below can become active.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = NULL"));
    const QList<QPair<const char *, QVariant>> set = {
        {"CustCode", " 代码 "}, {"Company", " "}, {"tel", ""}, {"fax", "传真"}};
    for (const auto &s : set)
        QVERIFY(
            f.db().exec("UPDATE T_Import SET F_Field = ? WHERE S_Field = ?", {s.second, s.first}));
    // Headers are trimmed, and the whitespace-only and empty ones drop out. Two of the four rows
    // remain: CustCode before fax.
    const Mappings active = CustomerImport::activeMappings(f.db(), "custom");
    QCOMPARE(active.size(), 2);
    QCOMPARE(active[0].header, "代码");
    QCOMPARE(active[0].column, "CustCode");
    QCOMPARE(active[1].header, "传真");
    QCOMPARE(active[1].column, "fax");
}

void TestCustomerImport::checkMappings_data()
{
    QTest::addColumn<Mappings>("mappings");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: accepted

    const Mapping code{"代码", "CustCode"}, company{"名称", "Company"};
    QTest::newRow("code and company") << Mappings{code, company} << "";
    QTest::newRow("names without regard to case")
        << Mappings{{"代码", "custcode"}, {"名称", "COMPANY"}, {"x", "memo2"}} << "";
    // A column name carrying statement text is refused, and the message quotes that name whole.
    QTest::newRow("not a column") << Mappings{code,
                                              company,
                                              {"电话", "tel) VALUES ('x'); DROP TABLE Custom; --"}}
                                  << "tel) VALUES ('x'); DROP TABLE Custom; --";
    QTest::newRow("the table's own key") << Mappings{code, company, {"序号", "CustID"}} << "CustID";
    QTest::newRow("the change tracking")
        << Mappings{code, company, {"版本", "RowVersion"}} << "RowVersion";
    QTest::newRow("a column fed twice")
        << Mappings{code, company, {"名称2", "company"}} << "映射了多次";
    QTest::newRow("no code") << Mappings{company} << "必须有客户代码";
    QTest::newRow("no company") << Mappings{code} << "必须有客户代码";

    // fifty holds code, company and 48 copies of memo2. It passes the count and is refused only
    // for the repeated column. fiftyOne adds a 51st mapping, and the count refusal is the one
    // reported even though the repeats remain.
    Mappings fifty{code, company}, fiftyOne;
    while (fifty.size() < 50)
        fifty << Mapping{"x", "memo2"};
    fiftyOne = fifty;
    fiftyOne << Mapping{"x", "memo3"};
    QTest::newRow("50 pass the limit") << fifty << "映射了多次";
    QTest::newRow("51 do not") << fiftyOne << "一次最多导入 50 个字段,现有 51 个";
}

void TestCustomerImport::checkMappings()
{
    QFETCH(Mappings, mappings);
    QFETCH(QString, refusal);
    // An empty optional means the mappings were accepted; otherwise it holds the refusal text, of
    // which the expected part must appear.
    const auto got = CustomerImport::checkMappings(mappings);
    if (refusal.isEmpty())
        QVERIFY2(!got, qPrintable(got.value_or(QString())));
    else
        QVERIFY2(got && got->contains(refusal), qPrintable(got.value_or(QString())));
}

// Each row stands alone: refused rows are counted and named, the others are stored as typed.
void TestCustomerImport::importRows()
{
    // K000 is stored beforehand, so the sheet's K000 row tests refusal against stored codes rather
    // than against codes repeated within the sheet.
    K7_DATA_MODULE(ImportFixture, f);
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('K000', '老客户')"));
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称", "电话", "备注", "添加时间"};
    const QString nasty = QStringLiteral("O'Brien's 100%; DROP TABLE Custom;--");
    // Sheet rows are the data index plus 2 because of the header row. k001 at index 1 repeats K001
    // despite the case and is named row 3. K000 at index 3 is row 5, the blank code row 6, the
    // 201-character name row 7, and the bad date row 8.
    sheet.rows = {
        {"K001", "北京华信", "010-1234", "O'Neil; 100% _x", ""},
        {"k001", "重复的代码", "", "", ""},
        {"K002", nasty, "", "", "2024-02-29"},
        {"K000", "已有的代码", "", "", ""},
        {"", "没有代码", "", "", ""},
        {"K003", QString(201, u'长'), "", "", ""},
        {"K004", "日期不对", "", "", "明天"},
        {"K005", "  上海贸易  ", "", "", ""},
    };
    const Mappings mappings{{"客户代码", "CustCode"},
                            {"客户名称", "Company"},
                            {"电话", "tel"},
                            {"备注", "memo2"},
                            {"添加时间", "AddDate"}};
    QList<int> progress;
    const CustomerImport::Outcome out =
        CustomerImport::importRows(f.db(), sheet, mappings, "Admin", [&](int n) { progress << n; });

    // Three are stored (K001, K002, K005) and five refused. Progress is reported once per row,
    // refused rows included, with the running count 1 to 8.
    QCOMPARE(out.succeeded, 3);
    QCOMPARE(out.failed, 5);
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(out.failures.size(), 5);
    const QStringList rows{"第 3 行: 客户编号有重复!", "第 5 行: 客户编号有重复!",
                           "第 6 行: 客户编号不能为空!", "第 7 行: 客户名称 超过 200 个字符",
                           "第 8 行: 添加时间 \"明天\" 不是日期"};
    QCOMPARE(out.failures, rows);
    // Four customers: the three imported plus K000, which the refused row left as it was.
    QCOMPARE(customers(f.db()), 4);
    // Each imported customer, and none refused, leaves one "新增" entry under its key.
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM T_ChangeLog").toInt(), 3);
    QCOMPARE(f.db()
                 .value("SELECT COUNT(*) FROM T_ChangeLog l JOIN Custom c ON l.RecordKey = "
                        "CAST(c.CustID AS varchar(20)) WHERE l.TableName = 'Custom' AND "
                        "l.Action = '新增' AND l.NewValue = '从Excel导入' AND c.CustCode IN "
                        "('K001', 'K002', 'K005')")
                 .toInt(),
             3);

    // Quotes, percent signs and semicolons reach the column exactly as the sheet held them.
    QCOMPARE(customer(f.db(), "K002", "Company").toString(), nasty);
    QCOMPARE(customer(f.db(), "K001", "memo2").toString(), "O'Neil; 100% _x");
    QCOMPARE(customer(f.db(), "K001", "tel").toString(), "010-1234");
    // The company is trimmed, and pinyin is filled from it although no mapping feeds that column.
    QCOMPARE(customer(f.db(), "K005", "Company").toString(), "上海贸易");
    QCOMPARE(customer(f.db(), "K005", "pinyin").toString(), "shmy");
    QCOMPARE(customer(f.db(), "K001", "F_User").toString(), "Admin");
    // K001's empty AddDate falls back to the fixed clock, while K002's date text is stored at
    // midnight of that day.
    QCOMPARE(customer(f.db(), "K001", "AddDate").toDateTime(), kNow);
    QCOMPARE(customer(f.db(), "K002", "AddDate").toDateTime(),
             QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QCOMPARE(customer(f.db(), "K000", "Company").toString(), "老客户");

    // Without an AddDate column every customer gets the time its own row went in.
    const SheetData later{{"客户代码", "客户名称"}, {{"K101", "甲"}, {"K102", "乙"}}};
    // The callback moves the clock one minute per finished row, so K101 gets kNow and K102,
    // written after the first callback, gets kNow plus 60 seconds.
    const auto second = CustomerImport::importRows(
        f.db(), later, {{"客户代码", "CustCode"}, {"客户名称", "Company"}}, "Admin",
        [](int n) { Clock::setFixed(kNow.addSecs(60 * n)); });
    QCOMPARE(second.succeeded, 2);
    QCOMPARE(customer(f.db(), "K101", "AddDate").toDateTime(), kNow);
    QCOMPARE(customer(f.db(), "K102", "AddDate").toDateTime(), kNow.addSecs(60));
}

void TestCustomerImport::headerOnlySheet()
{
    K7_DATA_MODULE(ImportFixture, f);
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称"};
    const auto out = CustomerImport::importRows(
        f.db(), sheet, {{"客户代码", "CustCode"}, {"客户名称", "Company"}}, "Admin");
    // With no data rows the import runs without error and reports zero successes and zero
    // failures.
    QCOMPARE(CustomerImport::doneMessage(out), "导入数据完成,导入成功 0 条,导入失败 0 条");
    QCOMPARE(customers(f.db()), 0);
}

void TestCustomerImport::dialogLayout()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    SheetData sheet{{"客户代码", "客户名称"}, {{"K1", "A"}, {"K2", "B"}}};
    TFrm_Import dlg(*f.data, "custom", sheet);
    QCOMPARE(dlg.windowTitle(), "字段映射");
    // The count is of data rows only; the header row is not included.
    QCOMPARE(dlg.findChild<QLabel *>("Lab_Count")->text(), "Excel中共有 2 条记录");
    QVERIFY(dlg.findChild<QPushButton *>("Btn_Start")->isDefault());
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_Help")->text(), "帮助(&H)");
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_Cancel")->text(), "取消(&Q)");

    DataGrid *grid = dlg.grid();
    const QList<int> shown = grid->shownColumns();
    QCOMPARE(shown.size(), 2);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->headerData(shown[0], Qt::Horizontal).toString(), "源字段名称");
    QCOMPARE(model->headerData(shown[1], Qt::Horizontal).toString(), "Excel字段名称");
    QStyleOptionViewItem option;
    // The source column opens no editor. The header column edits through a combo box offering an
    // empty choice and then the sheet's headers in order.
    QVERIFY(!grid->itemDelegateForColumn(shown[0])->createEditor(grid->viewport(), option,
                                                                 model->index(0, shown[0])));
    std::unique_ptr<QWidget> editor(grid->itemDelegateForColumn(shown[1])->createEditor(
        grid->viewport(), option, model->index(0, shown[1])));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), "");
    QCOMPARE(combo->itemText(2), "客户名称");
    // Typed headers are limited in whole characters, as sheet headers are cut.
    QCOMPARE(TextLimit::limitOf(combo->lineEdit()), CustomerImport::kHeaderWidth);
    // Building the dialog asks nothing and shows no message.
    QVERIFY(seams.shown.isEmpty());
}

// A mapping typed in the grid takes part; the dialog imports once.
void TestCustomerImport::dialogImportsOnce()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    // k1 repeats K1 in another case; it is the one refusal the import should report, at sheet row
    // 3.
    SheetData sheet{{"客户代码", "客户名称"}, {{"K1", "A"}, {"k1", "B"}, {"K2", "C"}}};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    TFrm_Import dlg(*f.data, "custom", sheet);
    RecordSet *set = dlg.mappings();
    // Finds the memo2 mapping row and feeds it from the company header through the grid's model,
    // as typing into the grid would.
    const int memo2 = set->locate("S_Field", "memo2", true);
    QVERIFY(memo2 >= 0);
    QVERIFY(dlg.grid()->model()->setData(
        dlg.grid()->model()->index(memo2, set->fieldIndex("F_Field")), "客户名称"));

    QVERIFY(dlg.start());
    // The seeded rows after the two pre-filled ones name headers this sheet lacks.
    QCOMPARE(seams.shown.size(), 2);
    QVERIFY(seams.shown[0].text.contains("客户类型"));
    QCOMPARE(seams.shown[1].text, "导入数据完成,导入成功 2 条,导入失败 1 条");
    QCOMPARE(customer(f.db(), "K1", "memo2").toString(), "A");
    QCOMPARE(customer(f.db(), "K2", "memo2").toString(), "C");
    auto *bar = dlg.findChild<QProgressBar *>("ProgressBar1");
    // The bar's range is the number of data rows, and it ends full after the last row, refused
    // rows included.
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(failureRows(dlg), QStringList{"3|k1|B|客户编号有重复!"});
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_Start")->isEnabled());

    // A second start is refused silently: no new message, and the customer count stays at two.
    QVERIFY(!dlg.start());
    QCOMPARE(seams.shown.size(), 2);
    QCOMPARE(customers(f.db()), 2);
}

void TestCustomerImport::dialogRefusals_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("answer"); // to the question about headers the sheet lacks
    QTest::addColumn<QString>("shown");

    // Answering No to the question about headers the sheet lacks refuses the import. The question
    // itself is the last text shown.
    QTest::newRow("operator keeps the mapping")
        << "" << int(Seams::No) << "忽略这些字段,继续导入吗?";
    // After Yes the mapping check runs, and it refuses the column name that S_Field now holds,
    // quoting it.
    QTest::newRow("bad column name")
        << "UPDATE T_Import SET S_Field = 'tel; DROP TABLE Custom' WHERE S_Field = 'tel'"
        << int(Seams::Yes) << "tel; DROP TABLE Custom";
    // The code's header becomes one the sheet lacks, so ignoring the missing headers also drops
    // the code mapping and the check demands a code.
    QTest::newRow("code left out with the missing headers")
        << "UPDATE T_Import SET F_Field = '编号' WHERE S_Field = 'CustCode'" << int(Seams::Yes)
        << "必须有客户代码";
}

// A refused mapping imports nothing and leaves the dialog ready for a corrected one.
void TestCustomerImport::dialogRefusals()
{
    QFETCH(QString, statement);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    // The single answer FakeSeams gives to the question about missing headers. The seeded mapping
    // rows name more headers than these three.
    seams.answers << answer;
    SheetData sheet{{"客户代码", "客户名称", "联系电话"}, {{"K1", "A", "1"}}};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    if (!statement.isEmpty())
        QVERIFY2(f.db().exec(statement), qPrintable(f.db().lastError()));
    TFrm_Import dlg(*f.data, "custom", sheet);
    // start returns false and nothing is imported. Start stays enabled so a corrected mapping can
    // be tried in the same dialog.
    QVERIFY(!dlg.start());
    QVERIFY2(seams.lastText().contains(shown), qPrintable(seams.lastText()));
    QVERIFY(dlg.findChild<QPushButton *>("Btn_Start")->isEnabled());
    QCOMPARE(customers(f.db()), 0);
}

void TestCustomerImport::help()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    QTemporaryDir home;
    // Points the application home at an empty folder, so the help file is absent at first.
    AppHome::set(home.path());
    TFrm_Import dlg(*f.data, "custom", SheetData{{"客户代码"}, {}});
    // Without the file, help shows a message naming it and opens nothing.
    dlg.help();
    QVERIFY(seams.opened.isEmpty());
    QVERIFY(seams.lastText().contains("HELP.CHM"));

    // Even an empty file is enough for help to open it as a local file URL.
    QFile chm(home.filePath("HELP.CHM"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.close();
    dlg.help();
    QCOMPARE(seams.opened, QList<QUrl>{QUrl::fromLocalFile(home.filePath("HELP.CHM"))});
}

void TestCustomerImport::prepare_data()
{
    QTest::addColumn<QString>("file");    // empty: the dialog is cancelled
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("ready");

    QTest::newRow("cancelled") << ""
                               << "" << false;
    QTest::newRow("xlsx") << "客户.xlsx"
                          << "" << true;
    QTest::newRow("xls") << "客户.xls"
                         << "" << true;
    QTest::newRow("not a workbook") << "客户.txt"
                                    << "不是Excel工作簿" << false;
    QTest::newRow("gone") << "gone.xlsx"
                          << "文件不存在" << false;
}

// The file dialog, the reading, the message naming a file that cannot be read, the pre-fill.
void TestCustomerImport::prepare()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, ready);
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    const QList<QVariantList> rows{{"编号", "公司"}, {"K1", "A"}};
    const QString path = m_dir.filePath(file);
    // gone.xlsx is never written, to cover a file chosen in the dialog but missing on disk.
    if (file.endsWith(".xlsx") && file != "gone.xlsx")
        QVERIFY(writeXlsx(path, rows));
    if (file.endsWith(".xls"))
        QVERIFY(writeTinyXls(path, rows));
    // Comma-separated text under a .txt name, which must be refused as not a workbook even though
    // it holds the same cells.
    if (file.endsWith(".txt")) {
        QFile txt(path);
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("编号,公司\nK1,A\n");
    }
    // Only when a file is named does FakeSeams answer the file dialog; the empty row stands for a
    // cancelled dialog.
    if (!file.isEmpty())
        seams.fileNames << path;
    const QStringList before = fFields(f.db());

    SheetData sheet;
    QCOMPARE(ImportStart::prepare(*f.data, nullptr, &sheet), ready);
    // Every row, the cancelled one included, offers the file dialog with this one filter string.
    QCOMPARE(seams.filters, QStringList{"Excel文件(*.xls *.xlsx);;所有文件(*.*)"});
    if (message.isEmpty()) {
        QVERIFY(seams.shown.isEmpty());
    } else {
        QCOMPARE(seams.shown.size(), 1);
        // The message names the file with native separators, and a separate check requires the
        // row's reason text.
        QVERIFY(seams.lastText().contains(QDir::toNativeSeparators(path)));
        QVERIFY2(seams.lastText().contains(message), qPrintable(seams.lastText()));
    }
    // Only a successful read prefills the mapping. A cancellation or refusal leaves T_Import
    // exactly as it was.
    if (ready) {
        QCOMPARE(sheet.headers, (QStringList{"编号", "公司"}));
        QCOMPARE(sheet.rows, (QList<QStringList>{{"K1", "A"}}));
        QCOMPARE(fFields(f.db()).mid(0, 2), (QStringList{"编号", "公司"}));
    } else {
        QCOMPARE(fFields(f.db()), before);
    }
}

void TestCustomerImport::prefillByName_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("first"); // F_Field of the first eight mapping rows after

    // The rows: CustCode, Company, CustType, CustLevel, Category, MainContact, tel, Mobile.
    QTest::newRow("captions in another order")
        << QStringList{"联系电话", "客户名称", "客户代码", "手机号码"}
        << QStringList{"客户代码", "客户名称", "", "", "旧", "旧", "联系电话", "手机号码"};
    // "客户分类" is the grid's caption, "客户分类代码" the mapping's display name.
    QTest::newRow("grid caption and column name")
        << QStringList{"custcode", "客户分类", " Company "}
        << QStringList{"custcode", "Company", "", "旧", "客户分类", "旧", "旧", "旧"};
    // With no caption among the headers, each header fills the mapping row at its own position,
    // and rows beyond the last header keep their old value.
    QTest::newRow("no names: by position")
        << QStringList{"编号", "公司", "类型"}
        << QStringList{"编号", "公司", "类型", "旧", "旧", "旧", "旧", "旧"};
    // The failed-rows reason column is never mapped, so the row at its position is emptied rather
    // than fed from it.
    QTest::newRow("reason column of a failed-rows file")
        << QStringList{"编号", "公司", "失败原因"}
        << QStringList{"编号", "公司", "", "旧", "旧", "旧", "旧", "旧"};
}

// A sheet whose headers are the captions maps by name wherever the columns stand; the rest
// go by position, never reusing a header that a name took; rows beyond keep theirs.
void TestCustomerImport::prefillByName()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, first);
    K7_DATA_MODULE(ImportFixture, f);
    // Every row starts as 旧 so untouched rows stand out. In the first case all four headers are
    // captions, so CustCode, Company, tel and Mobile take them by name. Rows 2 and 3 would take
    // headers 2 and 3 by position, but names already took those, so they are emptied. Rows 4 and 5
    // lie beyond the four headers and keep 旧.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = '旧'"));
    QString error;
    QVERIFY2(CustomerImport::prefill(f.db(), "custom", headers, &error), qPrintable(error));
    QCOMPARE(fFields(f.db()).mid(0, 8), first);
}

// Blank rows are no failures; failures name the row of the sheet.
void TestCustomerImport::blankRowsAndSheetRows()
{
    K7_DATA_MODULE(ImportFixture, f);
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称"};
    sheet.rows = {{"K1", "甲"}, {"", "没有代码"}, {"K2", "乙"}};
    // sheetRows gives each data row's row number in the sheet. blankRows counts rows left out
    // before the import; only the done message reports it.
    sheet.sheetRows = {2, 5, 9};
    sheet.blankRows = 5;
    const auto out = CustomerImport::importRows(
        f.db(), sheet, {{"客户代码", "CustCode"}, {"客户名称", "Company"}}, "Admin");
    // The second data row is named as sheet row 5 from sheetRows, not as its index plus two.
    QCOMPARE(out.failures, QStringList{"第 5 行: 客户编号不能为空!"});
    QCOMPARE(CustomerImport::doneMessage(out),
             "导入数据完成,导入成功 2 条,导入失败 1 条,空行 5 条");
}

// "试导入" finds what the import would refuse, also codes repeated within the sheet, and
// leaves the table as it was; the import after it gets the same counts.
void TestCustomerImport::trialWritesNothing()
{
    K7_DATA_MODULE(ImportFixture, f);
    // K0 is stored beforehand, so the sheet's K0 row is refused as a repeat of a stored code.
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('K0', '老客户')"));
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称", "添加时间"};
    // Expected result: K1 and K3 pass. k1 repeats K1 within the sheet, K0 repeats a stored code,
    // and K2's date text is not a date, giving three refusals.
    sheet.rows = {{"K1", "甲", ""},
                  {"k1", "重复", ""},
                  {"K0", "已有", ""},
                  {"K2", "乙", "明天"},
                  {"K3", "丙", "2024-01-02"}};
    const Mappings mappings{
        {"客户代码", "CustCode"}, {"客户名称", "Company"}, {"添加时间", "AddDate"}};
    CustomerImport::Options trial;
    trial.trial = true;
    const auto tried = CustomerImport::run(f.db(), sheet, mappings, "Admin", trial);
    // The trial leaves both the customer table and the change log as they were.
    QCOMPARE(customers(f.db()), 1);
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM T_ChangeLog").toInt(), 0);
    QCOMPARE(tried.succeeded, 2);
    QCOMPARE(tried.failed, 3);
    QVERIFY2(CustomerImport::doneMessage(tried).startsWith("试导入完成,没有写入任何数据"),
             qPrintable(CustomerImport::doneMessage(tried)));
    const auto done = CustomerImport::run(f.db(), sheet, mappings, "Admin", {});
    // The real run refuses the same rows, so the trial predicts it. That gives 1 + 2 customers and
    // one log entry per stored row.
    QCOMPARE(done.failures, tried.failures);
    QCOMPARE(done.succeeded, 2);
    QCOMPARE(customers(f.db()), 3);
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM T_ChangeLog").toInt(), 2);
}

// A stop after a row keeps the rows done, each whole, and says how many were left.
void TestCustomerImport::cancelKeepsRowsDone()
{
    K7_DATA_MODULE(ImportFixture, f);
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称"};
    for (int i = 0; i < 5; ++i)
        sheet.rows << QStringList{QStringLiteral("K%1").arg(i), QStringLiteral("公司%1").arg(i)};
    CustomerImport::Options options;
    // Returning false stops the import. After row 1, done is 1 and the import goes on; after row
    // 2, done is 2 and it stops, leaving 3 of the 5 rows not done.
    options.progress = [](int done) { return done < 2; };
    const auto out = CustomerImport::run(
        f.db(), sheet, {{"客户代码", "CustCode"}, {"客户名称", "Company"}}, "Admin", options);
    QVERIFY(out.cancelled);
    QCOMPARE(out.succeeded, 2);
    QCOMPARE(out.notDone, 3);
    QCOMPARE(customers(f.db()), 2);
    // No transaction stays open after the stop, and the two finished rows remain stored.
    QVERIFY(!f.db().inTransaction());
    QCOMPARE(CustomerImport::doneMessage(out),
             "导入已取消,导入成功 2 条,导入失败 0 条,未导入 3 条");
}

// The failed rows come back as a workbook with a reason column; corrected, they import.
void TestCustomerImport::failedRowsImportAgain()
{
    K7_DATA_MODULE(ImportFixture, f);
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称", "邮编"};
    // K2 has no company and is the only refusal. Its postcode has leading zeros, to see that they
    // survive the workbook written and read back.
    sheet.rows = {{"K1", "甲", "010020"}, {"K2", "", "00123"}, {"K3", "丙", ""}};
    const Mappings mappings{
        {"客户代码", "CustCode"}, {"客户名称", "Company"}, {"邮编", "postcode"}};
    const auto out = CustomerImport::importRows(f.db(), sheet, mappings, "Admin");
    QCOMPARE(out.failed, 1);
    const QString file = m_dir.filePath("failed.xlsx");
    QString error;
    QVERIFY2(FailedRows::write(file, sheet, out.failedRows, &error), qPrintable(error));

    SheetData again;
    QVERIFY2(SheetReader::read(file, &again, &error), qPrintable(error));
    // The written file keeps the sheet's headers and appends the reason column after them.
    QCOMPARE(again.headers, (QStringList{"客户代码", "客户名称", "邮编", "失败原因"}));
    QCOMPARE(again.rows, (QList<QStringList>{{"K2", "", "00123", "客户名称不能为空!"}}));
    // With the company corrected, the read-back rows import with the same mappings. The extra
    // reason column is not mapped and is ignored.
    again.rows[0][1] = "乙";
    const auto second = CustomerImport::importRows(f.db(), again, mappings, "Admin");
    QCOMPARE(second.succeeded, 1);
    QCOMPARE(customer(f.db(), "K2", "postcode").toString(), "00123");
}

// Rows read as the file streams in: stored, refused with their own cells (the sheet is not
// held, the failed-rows file takes them from the failures), and a reading that breaks off
// part way says how far the import got.
void TestCustomerImport::streamedRows()
{
    K7_DATA_MODULE(ImportFixture, f);
    const QString path = m_dir.filePath("streamed.xlsx");
    // Data rows: K1 at sheet row 2, an empty row 3, K2 without a company at row 4, and K3 at row
    // 5.
    QVERIFY(
        writeXlsx(path, {{"客户代码", "客户名称"}, {"K1", "甲"}, {}, {"K2", ""}, {"K3", "丙"}}));
    const Mappings mappings{{"客户代码", "CustCode"}, {"客户名称", "Company"}};
    int breakAfter = -1;
    // Streams the file and hands each row to the import's callback. breakAfter makes the visitor
    // refuse the row it would hand at that count, and a stop there is turned into a read error.
    const CustomerImport::RowFeed feed = [&](const auto &each, QString *error) {
        SheetReader::RowVisitor visitor;
        visitor.headers = [](const QStringList &) { return true; };
        int handed = 0;
        visitor.row = [&](int sheetRow, const QStringList &cells) {
            // handed++ compares the old count, so breakAfter 1 lets the first row through and
            // refuses the second; -1 never matches.
            return handed++ != breakAfter && each(sheetRow, cells);
        };
        SheetReader::StreamOutcome streamed;
        const bool ok = SheetReader::stream(path, visitor, &streamed, error);
        // Only a stop caused by breakAfter is reported as the reading breaking off. Any other
        // outcome keeps the stream's own result and error.
        if (streamed.stopped && handed - 1 == breakAfter) {
            *error = "读到一半";
            return false;
        }
        return ok;
    };
    const QStringList headers{"客户代码", "客户名称"};
    CustomerImport::Options trial;
    trial.trial = true;
    const auto tried = CustomerImport::run(f.db(), headers, feed, 3, mappings, "Admin", trial);
    QCOMPARE(tried.succeeded, 2);
    // The trial counts two successes yet stores neither K1 nor K3.
    QCOMPARE(customer(f.db(), "K1", "Company"), QVariant());

    const auto out = CustomerImport::run(f.db(), headers, feed, 3, mappings, "Admin", {});
    QCOMPARE(out.succeeded, 2);
    QCOMPARE(out.failures, QStringList{"第 4 行: 客户名称不能为空!"});
    QCOMPARE(customer(f.db(), "K3", "Company").toString(), "丙");
    SheetData held;
    held.headers = headers;
    const QString failed = m_dir.filePath("streamed-failed.xlsx");
    QString error;
    // held has headers only, so the file's cells must come from the failures themselves, which
    // carry each refused row's cells.
    QVERIFY2(FailedRows::write(failed, held, out.failedRows, &error), qPrintable(error));
    SheetData again;
    QVERIFY2(SheetReader::read(failed, &again, &error), qPrintable(error));
    QCOMPARE(again.rows, (QList<QStringList>{{"K2", "", "客户名称不能为空!"}}));

    // Removes the first run's customers so the cut run can store K1 again; K2 was never stored.
    f.db().exec("DELETE FROM Custom WHERE CustCode IN ('K1', 'K3')");
    breakAfter = 1;
    const auto cut = CustomerImport::run(f.db(), headers, feed, 3, mappings, "Admin", {});
    QCOMPARE(cut.succeeded, 1);
    QCOMPARE(
        CustomerImport::doneMessage(cut),
        "读取工作表时出错,导入已中止:读到一半。已导入成功 1 条,导入失败 0 条,其后的行没有导入");
    // The run stops at the cut with K1 stored and no failures counted, and K3, which lies after
    // the cut, is absent.
    QCOMPARE(customer(f.db(), "K3", "Company"), QVariant());
}

// The trial may run before the import; the failed rows can be saved from the dialog.
void TestCustomerImport::dialogTrialThenImport()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    // The data rows sit at sheet rows 2 and 4 with one blank row between them, and the second
    // repeats K1.
    SheetData sheet{{"客户代码", "客户名称"}, {{"K1", "A"}, {"K1", "B"}}, {2, 4}, 1};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    // Keeps only the code and company mappings, so no mapping names a header the sheet lacks and
    // the dialog asks no question.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = NULL WHERE S_Field NOT IN "
                               "('CustCode', 'Company')"));
    TFrm_Import dlg(*f.data, "custom", sheet);
    QCOMPARE(dlg.findChild<QLabel *>("Lab_Count")->text(), "Excel中共有 2 条记录,空行 1 条");
    auto *save = dlg.findChild<QPushButton *>("Btn_SaveFailed");
    // Saving is disabled until a run has produced failures.
    QVERIFY(!save->isEnabled());
    QVERIFY(dlg.trial());
    QCOMPARE(customers(f.db()), 0);
    QCOMPARE(failureRows(dlg), QStringList{"4|K1|B|客户编号有重复!"});
    // The trial fills the failure list and enables saving, and Start stays enabled for the real
    // import.
    QVERIFY(save->isEnabled());
    QVERIFY(dlg.findChild<QPushButton *>("Btn_Start")->isEnabled());
    QVERIFY(dlg.start());
    QCOMPARE(customers(f.db()), 1);
    QCOMPARE(seams.lastText(), "导入数据完成,导入成功 1 条,导入失败 1 条,空行 1 条");
    seams.fileNames << m_dir.filePath("失败.xls");
    QVERIFY(dlg.saveFailed());
    // The file is written as .xlsx although the chosen name ended in .xls.
    QVERIFY(QFileInfo::exists(m_dir.filePath("失败.xlsx")));
    QVERIFY2(seams.lastText().contains("失败的 1 条记录已保存"), qPrintable(seams.lastText()));
}

// "取消(&Q)" during an import stops it after a whole row and keeps the dialog open.
void TestCustomerImport::dialogCancelStopsTheImport()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    SheetData sheet{{"客户代码", "客户名称"}, {{"K1", "A"}, {"K2", "B"}, {"K3", "C"}}};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = NULL WHERE S_Field NOT IN "
                               "('CustCode', 'Company')"));
    TFrm_Import dlg(*f.data, "custom", sheet);
    dlg.show();
    auto *cancel = dlg.findChild<QPushButton *>("Btn_Cancel");
    QTimer::singleShot(0, cancel, &QPushButton::click); // runs while the first row is shown
    // start returns true even when cancelled, and the dialog stays open to show the result.
    QVERIFY(dlg.start());
    QVERIFY(dlg.isVisible());
    QCOMPARE(customers(f.db()), 1);
    // The first row is stored and no transaction stays open after the stop.
    QVERIFY(!f.db().inTransaction());
    QCOMPARE(seams.lastText(), "导入已取消,导入成功 1 条,导入失败 0 条,未导入 2 条");
    cancel->click(); // not running: closes
    QVERIFY(!dlg.isVisible());
}

void TestCustomerImport::failureList_data()
{
    QTest::addColumn<QStringList>("row"); // code, name, date
    QTest::addColumn<QString>("listed");  // "code|name|reason"; empty: imported

    QTest::newRow("imported") << QStringList{"K9", "好公司", ""} << "";
    QTest::newRow("code already stored")
        << QStringList{"K0", "重名", ""} << "K0|重名|客户编号有重复!";
    QTest::newRow("code in another case")
        << QStringList{"k0", "小写", ""} << "k0|小写|客户编号有重复!";
    // A code of spaces counts as empty, and the list shows the code empty too.
    QTest::newRow("no code") << QStringList{"  ", "无代码", ""} << "|无代码|客户编号不能为空!";
    QTest::newRow("no name") << QStringList{"K8", "", ""} << "K8||客户名称不能为空!";
    QTest::newRow("name too long") << QStringList{"K7", QString(201, u'长'), ""}
                                   << "K7|" + QString(201, u'长') + "|客户名称 超过 200 个字符";
    // The date refusal names the sheet's header 加入, not the AddDate column it feeds.
    QTest::newRow("not a date") << QStringList{"K6", "日期", "下周"}
                                << "K6|日期|加入 \"下周\" 不是日期";
}

// Each kind of refused row is listed with its sheet row, code, name and reason; the list is
// the one "保存失败记录(&F)" saves.
void TestCustomerImport::failureList()
{
    QFETCH(QStringList, row);
    QFETCH(QString, listed);
    K7_DATA_MODULE(ImportFixture, f);
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('K0', '老客户')"));
    FakeSeams seams;
    // A good row first and a blank row before the tested one, so sheet rows are not row
    // indexes.
    SheetData sheet{{"客户代码", "客户名称", "加入"}, {{"K1", "甲", ""}, row}, {2, 4}, 1};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    // Keeps only the code and company mappings, then feeds AddDate from the 加入 header so the date
    // case can be refused.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = NULL WHERE S_Field NOT IN "
                               "('CustCode', 'Company')"));
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = '加入' WHERE S_Field = 'AddDate'"));
    TFrm_Import dlg(*f.data, "custom", sheet);
    QVERIFY(dlg.start());
    // The tested row is the second data row, at sheet row 4 after the blank one, and a refusal is
    // listed under that number.
    const QStringList expected = listed.isEmpty() ? QStringList() : QStringList{"4|" + listed};
    QCOMPARE(failureRows(dlg), expected);
    // The failure list is shown only when a row was refused.
    QCOMPARE(dlg.failures()->isVisibleTo(&dlg), !listed.isEmpty());
    QCOMPARE(dlg.failures()->model()->headerData(3, Qt::Horizontal).toString(), "失败原因");
    // K7_IMPORT_SHOT keeps a picture of the dialog with its list, to look at it.
    if (qEnvironmentVariableIsSet("K7_IMPORT_SHOT") && !listed.isEmpty()) {
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.grab().save(qEnvironmentVariable("K7_IMPORT_SHOT") + QTest::currentDataTag() + ".png");
    }
    // An imported row leaves nothing to save, so the save step is skipped.
    if (listed.isEmpty())
        return;
    seams.fileNames << m_dir.filePath("failed.xlsx");
    QVERIFY(dlg.saveFailed());
    SheetData saved;
    QVERIFY2(SheetReader::read(m_dir.filePath("failed.xlsx"), &saved, &error), qPrintable(error));
    QCOMPARE(saved.rows.size(), 1);
    // The saved row ends with the reason, which is the part of the expected line after its second
    // bar.
    QCOMPARE(saved.rows[0].last(), listed.section(u'|', 2));
}

// What the customer grid exports imports again, field for field, into an empty table with
// the mapping the headers pre-fill.
void TestCustomerImport::roundTripOfExport()
{
    K7_DATA_MODULE(ImportFixture, f);
    DemoData::Options demo;
    // Sixty customers without detail rows, matching the count the read-back sheet must have.
    demo.customers = 60;
    demo.details = false;
    QString error;
    QVERIFY2(DemoData::fill(f.db(), demo, &error), qPrintable(error));
    // Awkward texts the office suites like to turn into numbers or formulas.
    K7_VERIFY_SQL(f.db(),
                  exec("UPDATE Custom SET postcode = '010020', tel = '=1+2', fax = '1e5', "
                       "Mobile = '00123', memo2 = ? WHERE CustID = (SELECT MIN(CustID) FROM "
                       "Custom)",
                       {QStringLiteral("第一行\n第二行 𠀀")}));
    // Shows every customer field, so the grid's columns and therefore the export cover all of
    // them.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_FieldShow SET Show = 1 WHERE TableName = 'Custom'"));
    const QString file = m_dir.filePath("customers.xlsx");
    QList<QVariantList> source;
    QStringList columns;
    {
        RecordSet set(f.db());
        QVERIFY(set.openKeyed("Custom", "CustID"));
        DataGrid grid;
        BuildGridColumns(&grid, &set, "Custom");
        QVERIFY2(GridExport::writeXlsx(file, &set, GridExport::exportColumns(&set, &grid), &error),
                 qPrintable(error));
    }
    // Every column except the identity key, kept in one order for both the snapshot and the
    // comparison.
    for (const QString &c : f.db().columns("Custom"))
        if (c.compare("CustID", Qt::CaseInsensitive) != 0)
            columns << c;
    const QString list = columns.join(", ");
    // The snapshot is ordered by code and taken before the table is emptied; the import must
    // reproduce it field for field.
    source = f.db().rows("SELECT " + list + " FROM Custom ORDER BY CustCode");
    K7_VERIFY_SQL(f.db(), exec("DELETE FROM Custom"));

    SheetData sheet;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.rows.size(), 60);
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    const Mappings mappings = CustomerImport::presentMappings(
        CustomerImport::activeMappings(f.db(), "custom"), sheet.headers);
    QVERIFY(!CustomerImport::checkMappings(mappings));
    QCOMPARE(mappings.size(), 30); // every column the mapping knows, each by its caption
    const auto out = CustomerImport::importRows(f.db(), sheet, mappings, "Other");
    // Any refusal fails the test with every reason listed, one per line.
    QVERIFY2(out.failed == 0, qPrintable(out.failures.join('\n')));

    const auto imported = f.db().rows("SELECT " + list + " FROM Custom ORDER BY CustCode");
    QCOMPARE(imported.size(), source.size());
    // Dates from the database and ISO texts from the sheet both become seconds-precision text, so
    // the two sides compare. Any other value compares as its string.
    auto text = [](const QVariant &v) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        const QDateTime iso = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return iso.isValid() ? iso.toString("yyyy-MM-dd HH:mm:ss") : v.toString();
    };
    QSet<QString> importedColumns;
    for (const Mapping &m : mappings)
        importedColumns << m.column.toLower();
    // Only mapped columns are compared, cell by cell. A mismatch names the column, the row's first
    // value and both texts.
    for (qsizetype r = 0; r < source.size(); ++r)
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (importedColumns.contains(columns[c].toLower())) // pinyin is derived, not read
                QVERIFY2(text(imported[r][c]) == text(source[r][c]),
                         qPrintable(QStringLiteral("%1 of %2: %3 became %4")
                                        .arg(columns[c], source[r][0].toString(),
                                             text(source[r][c]), text(imported[r][c]))));
}

// Every hostile text in every column the import can feed: each row is stored as the sheet
// shows it (texts trimmed, memos whole) or refused with the column named; nothing is changed
// on the way in.
void TestCustomerImport::hostileTextsInEveryColumn()
{
    K7_DATA_MODULE(ImportFixture, f);
    const QStringList texts = hostileTexts();
    SheetData sheet;
    Mappings mappings;
    QList<const ColumnDef *> defs;
    // One header per column the import can feed, named 列 plus the column name; the identity and
    // tracking columns are skipped.
    for (const ColumnDef &c : Schema::table("Custom")->columns) {
        if (c.kind == ColumnKind::Identity || Schema::isTracking(QLatin1String(c.name)))
            continue;
        sheet.headers << QStringLiteral("列") + QLatin1String(c.name);
        mappings << Mapping{sheet.headers.last(), QLatin1String(c.name)};
        defs << &c;
    }
    const qsizetype codeColumn = sheet.headers.indexOf(QStringLiteral("列CustCode"));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QStringList row;
        for (const ColumnDef *def : defs)
            row << (def->kind == ColumnKind::DateTime && i % 2 ? QString() : texts[i]);
        // Unique codes keep code refusals from masking the text under test, and they let each row
        // be looked up afterwards.
        row[codeColumn] = QStringLiteral("H%1").arg(i);
        sheet.rows << row;
    }
    const CustomerImport::Outcome out =
        CustomerImport::importRows(f.db(), sheet, mappings, "Admin");
    QCOMPARE(out.succeeded + out.failed, int(texts.size()));
    QVERIFY(out.succeeded > 0);
    QHash<int, QString> refused;
    for (const CustomerImport::Failure &failure : out.failedRows)
        refused.insert(failure.dataRow, failure.reason);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString code = QStringLiteral("H%1").arg(i);
        if (refused.contains(int(i))) {
            const QString &why = refused[int(i)];
            // Every refusal either names a column through its 列 header or is the empty-company
            // refusal. A refused row must leave no customer behind.
            QVERIFY2(why.contains(u'列') || why.startsWith(QStringLiteral("客户名称不能为空")),
                     qPrintable(QString("row %1: %2").arg(i).arg(why)));
            QCOMPARE(customer(f.db(), code, "Company"), QVariant());
            continue;
        }
        for (const ColumnDef *def : defs) {
            if (def->kind == ColumnKind::DateTime || QLatin1String(def->name) == "CustCode")
                continue;
            // Memo columns keep the text whole and the others keep it trimmed; date columns and
            // the code are skipped.
            const QString expected = def->kind == ColumnKind::Memo ? texts[i] : texts[i].trimmed();
            QCOMPARE(customer(f.db(), code, def->name).toString(), expected);
        }
    }
}

QTEST_MAIN(TestCustomerImport)
#include "tst_customerimport.moc"
