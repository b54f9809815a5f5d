/*
 * Drives the quotation dialog TFrm_Addbj and quotationCommands() against a customer fixture
 * database. Each test first opens a customer row, so Qry_Daily lists that customer's T_bj rows,
 * then adds, edits, views or deletes a quotation and checks both the widgets and the table. init
 * fixes the clock at 2024-01-05 09:00 and cleanup resets it, so bill numbers and default dates are
 * predictable. FakeSeams records every message shown and hands out queued answers and file names,
 * so prompts can be checked without a user. The helpers type into and read boxes by object name,
 * and filledBoxes gives every required box a valid text so that a single box can then be blanked.
 */
#include "model/clock.h"
#include "model/recordset.h"
#include "quotations/quotationeditor.h"
#include "quotations/quotationentry.h"
#include "support/boxes.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/writeblock.h"
#include "widgets/recordnavigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {
using Mode = TFrm_Addbj::Mode;

// A false result from Boxes::type fails the test, with the box name as the message.
void type(QWidget &dlg, const char *name, const QString &text)
{
    QVERIFY2(Boxes::type(dlg, QLatin1String(name), text), name);
}

QString text(QWidget &dlg, const char *name)
{
    return Boxes::text(dlg, QLatin1String(name));
}

// Every box but the code, in the order the save checks them, with a valid text.
const QList<QPair<const char *, QString>> &filledBoxes()
{
    // Built once on first use and shared by every test. It leaves out Edit_bh, which the dialog
    // numbers itself.
    static const QList<QPair<const char *, QString>> boxes = {
        {"Combo_shifa", "中国"},  {"Combo_mudi", "美国"},    {"Combo_yunshu", "海运"},
        {"Edit_Subject", "7天"},  {"Memo1", "服装 3 箱"},    {"Memo2", "每公斤 12 元"},
        {"Combo_dl", "环球代理"}, {"Edit_yunshu", "5-7 天"}, {"Memo3", "成本 8 元"},
        {"Edit_bj", "王五"},      {"Edit_dh", "021-1"},      {"Edit_fax", "021-2"},
        {"Edit_yj", "w@x.com"}};
    return boxes;
}

void fillAll(QWidget &dlg)
{
    // Boxes are typed in list order, which is the order in which the save checks them.
    for (const auto &[name, value] : filledBoxes())
        type(dlg, name, value);
}

// A customer KH00001 as the current row of the list, its quotations following.
void openCustomer(TFrm_Data &data, const QString &code = QStringLiteral("KH00001"))
{
    // Company 宏达贸易 is what a save copies into T_bj.kh, as numbersAndWritesANewQuotation and
    // editReloadsOnMoveAndRewritesTheCustomer expect.
    data.db().exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES (?, ?, '张三')",
                   {code, QStringLiteral("宏达贸易")});
    // Selects just the inserted customer by code. The comparison then confirms that the list's
    // current row carries that code, which the dialog uses for numbering and for CustCode.
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", "CustCode = ?", {code}));
    QCOMPARE(data.currentCustCode(), code);
}

int quotationCount(Database &db, const QString &custCode)
{
    // Lets a test prove that nothing was written, or that an edit or delete changed the row count
    // as it should.
    return db.value("SELECT COUNT(*) FROM T_bj WHERE CustCode = ?", {custCode}).toInt();
}
} // namespace

class TestQuotationEditor : public QObject
{
    Q_OBJECT
private slots:
    // With the clock fixed, new numbers carry 20240105 and a blank date shows 2024-01-05.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }
    void commandsDoNothingWithoutRows();
    void numbersAndWritesANewQuotation();
    void saveChecks_data();
    void saveChecks();
    void requiredBoxesAreMarked();
    void editReloadsOnMoveAndRewritesTheCustomer();
    void viewShowsTheQuotationWithoutSaving();
    void deleteAsksFirst();
    void failedSaveKeepsTheBoxes();
};

void TestQuotationEditor::commandsDoNothingWithoutRows()
{
    // First the customer list is empty, so adding is refused. Then a customer with no quotations
    // is opened, so edit, view and remove are refused. No message is shown at any point.
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", "1 = 0"));
    QVERIFY(!quotationCommands().addRecord(data, nullptr));
    openCustomer(data);
    QCOMPARE(data.Qry_Daily->rowCount(), 0);
    QVERIFY(!quotationCommands().editRecord(data, nullptr));
    QVERIFY(!viewQuotation(data, "KH", nullptr));
    QVERIFY(!quotationCommands().removeRecord(data, nullptr));
    QVERIFY(seams.shown.isEmpty());
}

// Every box is required but the date: each caption carries the red star before any save.
void TestQuotationEditor::requiredBoxesAreMarked()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    openCustomer(*f.data);
    TFrm_Addbj dlg(*f.data, Mode::Add);
    QStringList marked, plain;
    // Labels with no text are skipped. Rich-text captions are reduced to plain text before the
    // trailing star is checked, so markup around the star does not matter.
    for (QLabel *l : dlg.findChildren<QLabel *>()) {
        if (l->text().isEmpty())
            continue;
        const QString caption = QTextDocumentFragment::fromHtml(l->text()).toPlainText();
        (caption.endsWith(u'*') ? marked : plain) << caption;
    }
    QCOMPARE(plain, QStringList{"报价日期"});
    // Fourteen starred captions against one plain one, the date.
    QCOMPARE(marked.size(), 14);
    QVERIFY(marked.contains("代理公司*"));
    QVERIFY(marked.contains("运输时效*"));
}

void TestQuotationEditor::numbersAndWritesANewQuotation()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    // A number is the customer code, then yyyyMMdd from the fixed clock, then a two-digit
    // sequence. For example, KH00001 + 20240105 + 01. The second pass gets 02 because the first
    // pass saved 01.
    for (const char *expected : {"KH000012024010501", "KH000012024010502"}) {
        TFrm_Addbj dlg(data, Mode::Add);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增报价"));
        QCOMPARE(dlg.findChild<QPushButton *>("Btn_OK")->text(), QStringLiteral("新增(&A)"));
        QCOMPARE(text(dlg, "Edit_bh"), QLatin1String(expected));
        QCOMPARE(dlg.findChild<QDateEdit *>("DateTimePicker1")->date(), QDate(2024, 1, 5));
        QVERIFY(dlg.findChild<QLineEdit *>("Edit_bj")->isReadOnly());
        fillAll(dlg);
        // The picked employee overwrites the contact boxes that fillAll typed. The name holds an
        // apostrophe, and the stored row must keep it unchanged.
        dlg.setEmployeePicker([](QWidget *) {
            return std::optional<EmployeeChoice>(EmployeeChoice{"李'四", "010-9", "010-8", "l@x"});
        });
        dlg.pickEmployee();
        QVERIFY(dlg.save());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The new quotation is the current row of the customer's list.
        QCOMPARE(data.Qry_Daily->value("billcode").toString(), QLatin1String(expected));
    }
    // Columns are listed in the same order as the expected texts below. kh is the customer's
    // company, not a box.
    QSqlQuery q = data.db().query("SELECT CustCode, kh, sf, md, fs, yaoqiu, Memo, bj, daili, "
                                  "shixiao, jiage, bjr, tel, fax, email, bjdate FROM T_bj "
                                  "WHERE billcode = 'KH000012024010502'");
    QVERIFY(q.next());
    const QStringList expected{"KH00001",   "宏达贸易",  "中国",         "美国",     "海运",
                               "7天",       "服装 3 箱", "每公斤 12 元", "环球代理", "5-7 天",
                               "成本 8 元", "李'四",     "010-9",        "010-8",    "l@x"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(q.value(i).toString(), expected[i]);
    // bjdate is column 15 and is compared as a date: the fixed day.
    QCOMPARE(q.value(15).toDate(), QDate(2024, 1, 5));

    // After 99 the sequence goes on as a number, never repeating.
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO T_bj (CustCode, billcode) VALUES "
                                  "('KH00001', 'KH000012024010599')"));
    TFrm_Addbj dlg(data, Mode::Add);
    QCOMPARE(text(dlg, "Edit_bh"), QStringLiteral("KH0000120240105100"));
}

void TestQuotationEditor::saveChecks_data()
{
    // Every check is in tst_quotationrules; here the dialog shows one and puts the focus.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    // Two sample rows: one box in the middle of the form order and one near the end.
    QTest::newRow("Combo_mudi") << "Combo_mudi"
                                << "目的地不能为空!";
    QTest::newRow("Memo3") << "Memo3"
                           << "价格说明不能为空!";
}

void TestQuotationEditor::saveChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, message);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_Addbj dlg(data, Mode::Add);
    // The dialog must be shown and exposed for the focus check below to mean anything.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    fillAll(dlg);
    // Blanks alone count as empty.
    type(dlg, box.toLatin1().constData(), QStringLiteral("   "));
    QVERIFY(!dlg.save());
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QStringLiteral("提醒"));
    QCOMPARE(seams.shown[0].text, message);
    // The refusal moves the focus to the box it names, and the dialog stays open.
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QWidget *>(box));
    QVERIFY(dlg.isVisible());
    QCOMPARE(quotationCount(data.db(), "KH00001"), 0);
    // A refusal neither trims nor clears a box: Memo3 keeps its three spaces when it is the
    // refused box, and its valid text otherwise.
    QCOMPARE(text(dlg, "Memo3"),
             box == "Memo3" ? QStringLiteral("   ") : QStringLiteral("成本 8 元"));
}

void TestQuotationEditor::editReloadsOnMoveAndRewritesTheCustomer()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    Database &db = data.db();
    // The first quotation has a NULL bjdate and the second has 2024-01-04, so both the fallback
    // date and a stored date get checked.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_bj (CustCode, billcode, kh, sf, bjdate) VALUES "
                           "('KH00001', 'KH000012024010401', '旧名', '日本', NULL), "
                           "('KH00001', 'KH000012024010402', '旧名', '韩国', ?)",
                           {QDateTime(QDate(2024, 1, 4), QTime(0, 0))}));
    openCustomer(data);
    QCOMPARE(data.Qry_Daily->rowCount(), 2);
    data.Qry_Daily->first();
    TFrm_Addbj dlg(data, Mode::Edit);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("编辑报价"));
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_OK")->text(), QStringLiteral("保存(&A)"));
    QCOMPARE(text(dlg, "Combo_shifa"), QStringLiteral("日本"));
    // No stored date: today.
    QCOMPARE(dlg.findChild<QDateEdit *>("DateTimePicker1")->date(), QDate(2024, 1, 5));
    // The changed text marks the dialog as modified, so leaving the row asks first.
    type(dlg, "Combo_shifa", QStringLiteral("打错了"));
    // 取消 stays with the text typed; 否 drops it and moves on.
    seams.answers << Seams::Cancel << Seams::No;
    dlg.findChild<RecordNavigator *>()->move(RecordNavigator::Next);
    QCOMPARE(text(dlg, "Combo_shifa"), QStringLiteral("打错了"));
    dlg.findChild<RecordNavigator *>()->move(RecordNavigator::Next);
    // Both moves asked the same question.
    QCOMPARE(seams.texts(), QStringList(2, QStringLiteral("数据已修改，是否保存？")));
    QCOMPARE(text(dlg, "Combo_shifa"), QStringLiteral("韩国"));
    QCOMPARE(dlg.findChild<QDateEdit *>("DateTimePicker1")->date(), QDate(2024, 1, 4));
    fillAll(dlg);
    QVERIFY(dlg.save());
    // The save writes the customer's current company into kh, replacing 旧名 on the row being
    // edited.
    QCOMPARE(db.value("SELECT kh FROM T_bj WHERE billcode = 'KH000012024010402'").toString(),
             QStringLiteral("宏达贸易"));
    // The row whose edit was dropped keeps its stored sf despite the typo.
    QCOMPARE(db.value("SELECT sf FROM T_bj WHERE billcode = 'KH000012024010401'").toString(),
             QStringLiteral("日本"));
    // An edit rewrites the row and adds none.
    QCOMPARE(quotationCount(db, "KH00001"), 2);
}

void TestQuotationEditor::viewShowsTheQuotationWithoutSaving()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO T_bj (CustCode, billcode, sf) VALUES "
                                  "('KH00001', 'KH000012024010401', '日本'), "
                                  "('KH00001', 'KH000012024010402', '韩国')"));
    openCustomer(data);
    // The third argument opens the dialog on that bill code. The customer's list follows it to row
    // 1.
    TFrm_Addbj dlg(data, Mode::Edit, QStringLiteral("KH000012024010402"));
    QCOMPARE(text(dlg, "Combo_shifa"), QStringLiteral("韩国"));
    QCOMPARE(data.Qry_Daily->currentRow(), 1);
    // Viewing disables the save button, and save refuses even after every box is filled, so the
    // stored row keeps 韩国.
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_OK")->isEnabled());
    fillAll(dlg);
    QVERIFY(!dlg.save());
    QCOMPARE(data.db().value("SELECT sf FROM T_bj WHERE billcode = 'KH000012024010402'").toString(),
             QStringLiteral("韩国"));
}

void TestQuotationEditor::deleteAsksFirst()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO T_bj (CustCode, billcode) VALUES "
                                  "('KH00001', 'KH000012024010401')"));
    openCustomer(data);
    // The first removal is answered No, so it is refused and the count stays 1. The second is
    // answered Yes.
    seams.answers << Seams::No << Seams::Yes;
    QVERIFY(!quotationCommands().removeRecord(data, nullptr));
    QCOMPARE(quotationCount(data.db(), "KH00001"), 1);
    QVERIFY(quotationCommands().removeRecord(data, nullptr));
    QCOMPARE(seams.texts(), QStringList(2, QStringLiteral("您确定要删除这条报价记录吗？")));
    QCOMPARE(quotationCount(data.db(), "KH00001"), 0);
    // The deleted row also leaves the customer's list.
    QCOMPARE(data.Qry_Daily->rowCount(), 0);
}

void TestQuotationEditor::failedSaveKeepsTheBoxes()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    // Makes every INSERT into T_bj fail, so the save reaches the database and is refused there.
    QVERIFY(blockWrites(data.db(), "T_bj", "INSERT"));
    TFrm_Addbj dlg(data, Mode::Add);
    fillAll(dlg);
    QVERIFY(!dlg.save());
    // The failure is reported with the database's reason after the prefix.
    QVERIFY(seams.lastText().startsWith(QStringLiteral("保存失败：")));
    QCOMPARE(text(dlg, "Memo2"), QStringLiteral("每公斤 12 元"));
    QCOMPARE(data.Qry_Daily->rowCount(), 0);
    // No half-inserted row is left: the list is empty and back in Browse state, while the boxes
    // keep their texts for another try.
    QCOMPARE(data.Qry_Daily->state(), RecordSet::State::Browse);
}

QTEST_MAIN(TestQuotationEditor)
#include "tst_quotationeditor.moc"
