#include "apphome.h"
#include "clock.h"
#include "customerimport.h"
#include "datagrid.h"
#include "fakeseams.h"
#include "importdialog.h"
#include "importstart.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "testdatamodule.h"
#include "tinyxls.h"
#include "xlsxfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using CustomerImport::Mapping;
using Mappings = QList<Mapping>;

namespace {

const QDateTime kNow(QDate(2025, 6, 30), QTime(14, 15, 16));

// A data module with the operator "Admin" logged in and the clock fixed.
struct ImportFixture : TestDataModule
{
    ImportFixture()
    {
        if (data)
            data->op().login(data->db(), QStringLiteral("Admin"), 0);
        Clock::setFixed(kNow);
    }
    ~ImportFixture() { Clock::reset(); }
    Database &db() { return data->db(); }
};

QStringList fFields(Database &db)
{
    QStringList out;
    for (const QVariantList &r :
         db.rows("SELECT F_Field FROM T_Import WHERE tablename = 'custom' ORDER BY ImportID"))
        out << r.value(0).toString();
    return out;
}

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

} // namespace

Q_DECLARE_METATYPE(Mappings)

class TestCustomerImport : public QObject
{
    Q_OBJECT
private slots:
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

private:
    QTemporaryDir m_dir;
};

// The headers go to the first mapping rows by position; later rows keep what they had.
void TestCustomerImport::prefill()
{
    K7_DATA_MODULE(ImportFixture, f);
    const QStringList before = fFields(f.db());
    const QString longHeader(60, u'长');
    QString error;
    QVERIFY2(CustomerImport::prefill(f.db(), "custom", {"代码", "名称", longHeader}, &error),
             qPrintable(error));
    const QStringList after = fFields(f.db());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.mid(0, 3), (QStringList{"代码", "名称", longHeader.left(50)}));
    QCOMPARE(after.mid(3), before.mid(3));
}

void TestCustomerImport::activeMappings()
{
    K7_DATA_MODULE(ImportFixture, f);
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Import SET F_Field = NULL"));
    const QList<QPair<const char *, QVariant>> set = {
        {"CustCode", " 代码 "}, {"Company", " "}, {"tel", ""}, {"fax", "传真"}};
    for (const auto &s : set)
        QVERIFY(
            f.db().exec("UPDATE T_Import SET F_Field = ? WHERE S_Field = ?", {s.second, s.first}));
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
    QTest::newRow("not a column") << Mappings{code,
                                              company,
                                              {"电话", "tel) VALUES ('x'); DROP TABLE Custom; --"}}
                                  << "tel) VALUES ('x'); DROP TABLE Custom; --";
    QTest::newRow("the table's own key") << Mappings{code, company, {"序号", "CustID"}} << "CustID";
    QTest::newRow("a column fed twice")
        << Mappings{code, company, {"名称2", "company"}} << "映射了多次";
    QTest::newRow("no code") << Mappings{company} << "必须有客户代码";
    QTest::newRow("no company") << Mappings{code} << "必须有客户代码";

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
    const auto got = CustomerImport::checkMappings(mappings);
    if (refusal.isEmpty())
        QVERIFY2(!got, qPrintable(got.value_or(QString())));
    else
        QVERIFY2(got && got->contains(refusal), qPrintable(got.value_or(QString())));
}

// Each row stands alone: refused rows are counted and named, the others are stored as typed.
void TestCustomerImport::importRows()
{
    K7_DATA_MODULE(ImportFixture, f);
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('K000', '老客户')"));
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称", "电话", "备注", "添加时间"};
    const QString nasty = QStringLiteral("O'Brien's 100%; DROP TABLE Custom;--");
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

    QCOMPARE(out.succeeded, 3);
    QCOMPARE(out.failed, 5);
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(out.failures.size(), 5);
    const QStringList rows{"第 3 行: 客户编号有重复!", "第 5 行: 客户编号有重复!",
                           "第 6 行: 客户编号不能为空!", "第 7 行: 客户名称 超过 200 个字符",
                           "第 8 行: 添加时间 \"明天\" 不是日期"};
    QCOMPARE(out.failures, rows);
    QCOMPARE(customers(f.db()), 4);

    QCOMPARE(customer(f.db(), "K002", "Company").toString(), nasty);
    QCOMPARE(customer(f.db(), "K001", "memo2").toString(), "O'Neil; 100% _x");
    QCOMPARE(customer(f.db(), "K001", "tel").toString(), "010-1234");
    QCOMPARE(customer(f.db(), "K005", "Company").toString(), "上海贸易");
    QCOMPARE(customer(f.db(), "K005", "pinyin").toString(), "shmy");
    QCOMPARE(customer(f.db(), "K001", "F_User").toString(), "Admin");
    QCOMPARE(customer(f.db(), "K001", "AddDate").toDateTime(), kNow);
    QCOMPARE(customer(f.db(), "K002", "AddDate").toDateTime(),
             QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QCOMPARE(customer(f.db(), "K000", "Company").toString(), "老客户");
}

void TestCustomerImport::headerOnlySheet()
{
    K7_DATA_MODULE(ImportFixture, f);
    SheetData sheet;
    sheet.headers = {"客户代码", "客户名称"};
    const auto out = CustomerImport::importRows(
        f.db(), sheet, {{"客户代码", "CustCode"}, {"客户名称", "Company"}}, "Admin");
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
    QVERIFY(!grid->itemDelegateForColumn(shown[0])->createEditor(grid->viewport(), option,
                                                                 model->index(0, shown[0])));
    std::unique_ptr<QWidget> editor(grid->itemDelegateForColumn(shown[1])->createEditor(
        grid->viewport(), option, model->index(0, shown[1])));
    auto *combo = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), "");
    QCOMPARE(combo->itemText(2), "客户名称");
    QVERIFY(seams.shown.isEmpty());
}

// A mapping typed in the grid takes part; the dialog imports once.
void TestCustomerImport::dialogImportsOnce()
{
    K7_DATA_MODULE(ImportFixture, f);
    FakeSeams seams;
    SheetData sheet{{"客户代码", "客户名称"}, {{"K1", "A"}, {"k1", "B"}, {"K2", "C"}}};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    TFrm_Import dlg(*f.data, "custom", sheet);
    RecordSet *set = dlg.mappings();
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
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    QVERIFY(dlg.findChild<QPlainTextEdit *>("Memo_Failed")->toPlainText().contains("第 3 行"));
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_Start")->isEnabled());

    QVERIFY(!dlg.start());
    QCOMPARE(seams.shown.size(), 2);
    QCOMPARE(customers(f.db()), 2);
}

void TestCustomerImport::dialogRefusals_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("answer"); // to the question about headers the sheet lacks
    QTest::addColumn<QString>("shown");

    QTest::newRow("operator keeps the mapping")
        << "" << int(Seams::No) << "忽略这些字段,继续导入吗?";
    QTest::newRow("bad column name")
        << "UPDATE T_Import SET S_Field = 'tel; DROP TABLE Custom' WHERE S_Field = 'tel'"
        << int(Seams::Yes) << "tel; DROP TABLE Custom";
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
    seams.answers << answer;
    SheetData sheet{{"客户代码", "客户名称", "联系电话"}, {{"K1", "A", "1"}}};
    QString error;
    QVERIFY(CustomerImport::prefill(f.db(), "custom", sheet.headers, &error));
    if (!statement.isEmpty())
        QVERIFY2(f.db().exec(statement), qPrintable(f.db().lastError()));
    TFrm_Import dlg(*f.data, "custom", sheet);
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
    AppHome::set(home.path());
    TFrm_Import dlg(*f.data, "custom", SheetData{{"客户代码"}, {}});
    dlg.help();
    QVERIFY(seams.opened.isEmpty());
    QVERIFY(seams.lastText().contains("HELP.CHM"));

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
    if (file.endsWith(".xlsx") && file != "gone.xlsx")
        QVERIFY(writeXlsx(path, rows));
    if (file.endsWith(".xls"))
        QVERIFY(writeTinyXls(path, rows));
    if (file.endsWith(".txt")) {
        QFile txt(path);
        QVERIFY(txt.open(QIODevice::WriteOnly));
        txt.write("编号,公司\nK1,A\n");
    }
    if (!file.isEmpty())
        seams.fileNames << path;
    const QStringList before = fFields(f.db());

    SheetData sheet;
    QCOMPARE(ImportStart::prepare(*f.data, nullptr, &sheet), ready);
    QCOMPARE(seams.filters, QStringList{"Excel文件(*.xls *.xlsx);;所有文件(*.*)"});
    if (message.isEmpty()) {
        QVERIFY(seams.shown.isEmpty());
    } else {
        QCOMPARE(seams.shown.size(), 1);
        QVERIFY(seams.lastText().contains(QDir::toNativeSeparators(path)));
        QVERIFY2(seams.lastText().contains(message), qPrintable(seams.lastText()));
    }
    if (ready) {
        QCOMPARE(sheet.headers, (QStringList{"编号", "公司"}));
        QCOMPARE(sheet.rows, (QList<QStringList>{{"K1", "A"}}));
        QCOMPARE(fFields(f.db()).mid(0, 2), (QStringList{"编号", "公司"}));
    } else {
        QCOMPARE(fFields(f.db()), before);
    }
}

QTEST_MAIN(TestCustomerImport)
#include "tst_customerimport.moc"
