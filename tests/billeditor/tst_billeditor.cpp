/*
 * Drives the bill editor dialog TFrm_AddBill end to end over a customer fixture. The tests type
 * into boxes by object name through Boxes, add cargo lines to the shared Qry_billDetail record
 * set, call save() or leave(), then read T_sale and T_SaleDetail back. FakeSeams records every
 * message the editor shows and answers its questions from a queue the test fills before the call.
 * init fixes the clock and cleanup resets it, so bill codes and sale dates come out the same on
 * every run. Most tests first open customer KH00001, because the editor numbers and stores the
 * bill for the current customer.
 */
#include "billeditor/billeditor.h"
#include "billeditor/billentry.h"
#include "billeditor/billstore.h"
#include "bills/cargocharges.h"
#include "bills/money.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "support/boxes.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/writeblock.h"
#include "widgets/datagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
using Mode = TFrm_AddBill::Mode;

// Types the text into the named box; if Boxes::type refuses, a failure naming the box is recorded.
void set(QWidget &dlg, const char *name, const QString &text)
{
    QVERIFY2(Boxes::type(dlg, QLatin1String(name), text), name);
}

// Returns the box's text as Boxes reads it, for string comparisons.
QString get(QWidget &dlg, const char *name)
{
    return Boxes::text(dlg, QLatin1String(name));
}

// A header that passes every check. Edit_bj and Edit_je at 0 leave insurance out, and the fees
// 1.5, 2 and 0.25 are what the hj checks below add to ys.
const QList<QPair<const char *, const char *>> kHeader = {
    {"Combo_shifa", "中国"}, {"Combo_md", "美国"},     {"Combo_ck", "一号仓"},
    {"Combo_jc", "送货"},    {"Combo_yunshu", "空运"}, {"Combo_fukuan", "发货人"},
    {"Combo_fs", "汇款"},    {"Combo_bz", "人民币"},   {"edit_bao", "1.5"},
    {"edit_tihuo", "2"},     {"Edit_bj", "0"},         {"Edit_je", "0"},
    {"Edit_za", "0.25"}};

void fillHeader(QWidget &dlg)
{
    for (const auto &[name, value] : kHeader)
        set(dlg, name, QString::fromUtf8(value));
}

// A complete cargo line: 100 × 50 × 40 cm, 2 pieces, by volume at 10 → 0.4 m³, 4.00.
void addLine(RecordSet &lines, double chang = 100)
{
    // The line is appended, filled and posted, so it becomes the current row, which the save's
    // line check looks at.
    lines.append();
    lines.setValue("chang", chang);
    lines.setValue("kuan", 50);
    lines.setValue("gao", 40);
    lines.setValue("Number", 2);
    lines.setValue("SalePrice", 10);
    lines.setValue("jifei", QStringLiteral("体积"));
    lines.post();
}

// Stores and opens customer KH00001 as the current one. New bills then get codes made of this
// customer code, the fixed date and a two-digit sequence, as the expected codes show.
void openCustomer(TFrm_Data &data)
{
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES "
                                  "('KH00001', '宏达贸易', '张三')"));
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", "CustCode = 'KH00001'"));
    QCOMPARE(data.currentCustCode(), QStringLiteral("KH00001"));
}

// The column name is written into the SQL text and the bill code is bound, so only literal column
// names are passed.
QVariant stored(Database &db, const char *column, const QString &code)
{
    return db.value(
        QStringLiteral("SELECT %1 FROM T_sale WHERE BillCode = ?").arg(QLatin1String(column)),
        {code});
}

// The header fillHeader() types and one line, saved through the editor: bill KH000012024010501.
bool saveSampleBill(TFrm_Data &data)
{
    // The dialog is destroyed when this returns, after its save.
    TFrm_AddBill dlg(data, TFrm_AddBill::Mode::Add);
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    return dlg.save();
}

int lineCount(Database &db, const QString &code)
{
    return db.value("SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = ?", {code}).toInt();
}
} // namespace

class TestBillEditor : public QObject
{
    Q_OBJECT
private slots:
    // The fixed clock supplies the 20240105 part of every code and the SaleDate that gets stored.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }
    void savesHeaderLinesAndTotals_data();
    void savesHeaderLinesAndTotals();
    void headerChecks_data();
    void headerChecks();
    void lineChecksOnlyTheCurrentLine_data();
    void lineChecksOnlyTheCurrentLine();
    void codeTakenMeanwhileIsRenumbered();
    void failedSaveKeepsEverything();
    void failedCommitThenSaveAgainStoresEveryLine_data();
    void failedCommitThenSaveAgainStoresEveryLine();
    void cancelWritesNothing();
    void ctrlSSaves();
    void headerTotalsFollowTheLines();
    void closeAsksOnlyAfterAChange_data();
    void closeAsksOnlyAfterAChange();
    void pickedTextsAreKeptWholeAndCheckedAtSave();
    void basisOnEmptyLinesStartsALine();
    void editAndView();
    void changedOrDeletedWhileOpen_data();
    void changedOrDeletedWhileOpen();
    void paymentMethodRunningTotalAndPickers();
    void deleteBill();
    void failedDeleteKeepsTheBill_data();
    void failedDeleteKeepsTheBill();
    void closingBringsStoredTotalsInLine();
    void numbersAreRefusedByName_data();
    void numbersAreRefusedByName();
    void longProductNameIsCutByTheGridEditor();
    void computedCellsKeepTheirValues();
};

void TestBillEditor::savesHeaderLinesAndTotals_data()
{
    // ys is 50 plus the second line's typed amount, rounded to cents: 150.375 gives 150.37 and
    // 150.376 gives 150.38.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("ys");
    // The exact half goes down under the bill rounding.
    QTest::newRow("100.375") << "100.375" << 150.37;
    QTest::newRow("100.376") << "100.376" << 150.38;
}

void TestBillEditor::savesHeaderLinesAndTotals()
{
    QFETCH(QString, amount);
    QFETCH(double, ys);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    // Logs in an operator; this name is later stored as gly.
    f.loginWith("张三", 1, {21, 22, 23, 31});
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    {
        TFrm_AddBill dlg(data, Mode::Add);
        // In Add mode the title and the bill code are set before anything is typed, and the
        // running total starts at 0.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增交易记录"));
        QCOMPARE(dlg.billCode(), QStringLiteral("KH000012024010501"));
        QCOMPARE(get(dlg, "Edit_zong"), QStringLiteral("0"));
        QVERIFY(dlg.findChild<QWidget *>("SpeedButton14")->isEnabled());
        QVERIFY(!dlg.findChild<QWidget *>("SpeedButton6")->isEnabled());
        fillHeader(dlg);
        set(dlg, "Memo2", QStringLiteral("易碎\nO'Neil"));
        addLine(lines);
        // Typed amounts replace the computed 4.00: 50 on the first line, and the row's amount on
        // the second, posted at 632.
        lines.setValue("SaleMoney", 50);
        addLine(lines);
        lines.setValue("SaleMoney", amount);
        lines.post();
        QVERIFY(dlg.save());
    }
    Database &db = data.db();
    const QString code = QStringLiteral("KH000012024010501");
    QCOMPARE(lineCount(db, code), 2);
    QCOMPARE(stored(db, "CustName", code).toString(), QStringLiteral("宏达贸易"));
    QCOMPARE(stored(db, "gly", code).toString(), QStringLiteral("张三"));
    // The remark, with its line break and apostrophe, comes back unchanged.
    QCOMPARE(stored(db, "beizhu", code).toString(), QStringLiteral("易碎\nO'Neil"));
    QCOMPARE(stored(db, "fangshi", code).toString(), QStringLiteral("汇款"));
    QCOMPARE(stored(db, "SaleDate", code).toDate(), QDate(2024, 1, 5));
    QCOMPARE(stored(db, "ys", code).toDouble(), ys);
    // hj is ys plus edit_bao 1.5, edit_tihuo 2 and Edit_za 0.25; Edit_bj adds 0.
    QCOMPARE(stored(db, "hj", code).toDouble(), ys + 1.5 + 2 + 0.25);
    // js counts the pieces, 2 + 2; tj adds the two volumes, 0.4 + 0.4.
    QCOMPARE(stored(db, "js", code).toDouble(), 4.0);
    QCOMPARE(stored(db, "tj", code).toDouble(), 0.8);
    // The new bill is the current one of the customer's list, and the next number follows.
    QCOMPARE(data.Qry_BILL->value("BillCode").toString(), code);
    TFrm_AddBill next(data, Mode::Add);
    QCOMPARE(next.billCode(), QStringLiteral("KH000012024010502"));
}

void TestBillEditor::headerChecks_data()
{
    // Every check is in tst_billchecks; here the dialog shows one and puts the focus.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty warehouse box is refused with its own message, and the focus goes to that box.
    QTest::newRow("empty list") << "Combo_ck"
                                << ""
                                << "仓库不能为空"
                                << "Combo_ck";
    QTest::newRow("value without fee") << "Edit_je"
                                       << "5000"
                                       << "保价费不能为空也不能为0"
                                       << "Edit_bj";
}

void TestBillEditor::headerChecks()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    // The dialog is shown so that QApplication::focusWidget can report where the focus went.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    set(dlg, box.toLatin1().constData(), text);
    // Exactly one warning is shown, and no header is written for the customer.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QStringLiteral("警告"));
    QCOMPARE(seams.shown[0].text, message);
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QWidget *>(focus));
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'KH00001'").toInt(), 0);
}

void TestBillEditor::lineChecksOnlyTheCurrentLine_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // Each row spoils one field of the second line; a null QVariant is refused just like 0.
    QTest::newRow("length 0") << "chang" << QVariant(0) << "长不能等于0";
    QTest::newRow("no width") << "kuan" << QVariant() << "宽不能等于0";
    QTest::newRow("height 0") << "gao" << QVariant(0.0) << "高也不能等于0";
    QTest::newRow("no price") << "SalePrice" << QVariant() << "单价也不能等于0";
    QTest::newRow("amount 0") << "SaleMoney" << QVariant("0") << "金额也不能等于0";
    QTest::newRow("no pieces") << "Number" << QVariant(0) << "件数也不能等于0";
    QTest::newRow("no basis") << "jifei" << QVariant("") << "计费方式不能为空";
}

void TestBillEditor::lineChecksOnlyTheCurrentLine()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    // There are two complete lines. The second one is current after its post and gets the faulty
    // value.
    addLine(lines);
    addLine(lines);
    lines.setValue(field, value);
    // No pieces also means no amount; the amount is put back to reach the pieces check.
    if (field == QLatin1String("Number"))
        lines.setValue("SaleMoney", 4);
    lines.post();
    // The save checks the current line and stops on it with that field's message.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(), message);
    // The faulty line is not under the cursor any more: the bill is saved with it.
    lines.first();
    QVERIFY(dlg.save());
    // Both lines are stored, the faulty one included.
    QCOMPARE(lineCount(data.db(), dlg.billCode()), 2);
}

void TestBillEditor::codeTakenMeanwhileIsRenumbered()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    // The code is fixed when the dialog opens, before the clash exists.
    QCOMPARE(dlg.billCode(), QStringLiteral("KH000012024010501"));
    // Another workstation saves the same number first, under another customer even.
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO T_sale (BillCode, CustCode) VALUES "
                                  "('kh000012024010501', 'KH00002')"));
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    // The clash is caught at save time even though the stored code is in lower case and belongs to
    // another customer. The dialog moves to the next sequence, and the second save stores the line
    // under it.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(), QStringLiteral("单据编号有重复，程序将自动生成新的编号!"));
    QCOMPARE(dlg.billCode(), QStringLiteral("KH000012024010502"));
    QVERIFY(dlg.save());
    QCOMPARE(lineCount(data.db(), "KH000012024010502"), 1);
}

void TestBillEditor::failedSaveKeepsEverything()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    set(dlg, "edit_bao", QString());
    addLine(lines);
    // An empty packing fee fails the number check before anything is written. The header boxes and
    // the line stay as typed.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(), QStringLiteral("包装费必须是数字"));
    QCOMPARE(get(dlg, "Combo_ck"), QStringLiteral("一号仓"));
    QCOMPARE(lines.rowCount(), 1);

    // A line the database refuses rolls the header back as well.
    set(dlg, "edit_bao", QStringLiteral("1.5"));
    // blockWrites makes the database refuse inserts into T_SaleDetail, so the header insert made
    // by the same save has to be undone as well.
    QVERIFY(blockWrites(data.db(), "T_SaleDetail", "INSERT"));
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(), QStringLiteral("数据出错,单据不能保存!"));
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'KH00001'").toInt(), 0);
    // The line is still pending, so a later save can send it again.
    QVERIFY(lines.hasPendingUpdates());
}

void TestBillEditor::ctrlSSaves()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    dlg.show();
    // The dialog must be the active window before the shortcut can reach it.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Ctrl+S goes to the focus widget, or to the dialog if nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, Qt::Key_S,
                    Qt::ControlModifier);
    // The dialog hides once its save succeeds; QTRY_VERIFY waits for that.
    QTRY_VERIFY(!dlg.isVisible());
    QCOMPARE(lineCount(data.db(), QStringLiteral("KH000012024010501")), 1);
}

// 总件数 … 总重量 follow the lines as they are typed, and show what the save stores.
void TestBillEditor::headerTotalsFollowTheLines()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    // Edit1 to Edit5 are compared, in this order, with the js, sl, tj, cj and zl columns the save
    // stores.
    const QStringList boxes = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    for (const QString &b : boxes)
        QCOMPARE(get(dlg, qPrintable(b)), QStringLiteral("0"));
    addLine(*data.Qry_billDetail);
    // After one line: 2 pieces and 0.4 m³.
    QCOMPARE(get(dlg, "Edit1"), QStringLiteral("2"));
    QCOMPARE(get(dlg, "Edit3"), QStringLiteral("0.4"));
    // A second line, 33.3 cm long, brings the pieces to 4.
    addLine(*data.Qry_billDetail, 33.3);
    QStringList shown;
    for (const QString &b : boxes)
        shown << get(dlg, qPrintable(b));
    QCOMPARE(shown.first(), QStringLiteral("4"));
    QVERIFY(dlg.save());
    const auto stored = data.db().rows("SELECT js, sl, tj, cj, zl FROM T_sale WHERE BillCode = ?",
                                       {QStringLiteral("KH000012024010501")});
    QCOMPARE(stored.size(), 1);
    QStringList saved;
    // formatGeneral turns each stored number into the text a box shows, so shown and saved values
    // are compared as strings.
    for (const QVariant &v : stored.first())
        saved << formatGeneral(v.toDouble());
    QCOMPARE(shown, saved);
}

void TestBillEditor::failedCommitThenSaveAgainStoresEveryLine_data()
{
    QTest::addColumn<bool>("loss");
    QTest::newRow("commit refused") << false;
    QTest::newRow("connection lost at commit") << true;
}

// The commit of a new two-line bill fails: nothing is stored, the operator is told, and 保存
// once more stores the bill with both lines.
void TestBillEditor::failedCommitThenSaveAgainStoresEveryLine()
{
    QFETCH(bool, loss);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    addLine(lines);
    addLine(lines);
    // Rows whose code matches C0% are left out of these counts.
    const auto rowsOf = [&data](const char *table) {
        return data.db()
            .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode NOT LIKE 'C0%'")
                       .arg(QLatin1String(table)))
            .toInt();
    };
    // The armed fault makes the commit fail, either as a refusal or, when loss is set, as a lost
    // connection. It is disarmed before the counts are queried.
    data.db().armFault({0, true, loss});
    QVERIFY(!dlg.save());
    data.db().disarmFault();
    // A lost connection gets its own message, Database::kWriteCutByLoss; a refused commit gets the
    // general save error.
    QCOMPARE(seams.lastText(),
             loss ? Database::kWriteCutByLoss : QStringLiteral("数据出错,单据不能保存!"));
    QCOMPARE(rowsOf("T_sale"), 0);
    QCOMPARE(rowsOf("T_SaleDetail"), 0);
    // Neither the lines nor the header boxes are cleared, so the second save sends the whole bill.
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(get(dlg, "Combo_ck"), QStringLiteral("一号仓"));

    QVERIFY(dlg.save());
    QCOMPARE(rowsOf("T_sale"), 1);
    QCOMPARE(rowsOf("T_SaleDetail"), 2);
}

void TestBillEditor::cancelWritesNothing()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    // The answer is queued before leave() asks. No keeps the dialog open, with result 0.
    seams.answers << Seams::No;
    dlg.leave();
    QCOMPARE(seams.lastText(), QStringLiteral("确定要退出以前 点击保存按钮！"));
    // Esc then Enter must not throw a changed bill away.
    QVERIFY(seams.shown.last().buttons & Seams::SafeDefault);
    QCOMPARE(dlg.result(), 0);
    dlg.show();
    QVERIFY(dlg.isVisible());
    // Yes lets the dialog close, and afterwards the line set holds no pending updates.
    seams.answers << Seams::Yes;
    dlg.leave();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_sale").toInt(), 2);
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_SaleDetail").toInt(), 2);
    QVERIFY(!data.Qry_billDetail->hasPendingUpdates());
}

void TestBillEditor::closeAsksOnlyAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    // Each row makes one kind of change, or none, before Esc is pressed.
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a header box") << "header" << true;
    QTest::newRow("the date") << "date" << true;
    QTest::newRow("a cargo line") << "line" << true;
    QTest::newRow("a picked recipient") << "recipient" << true;
}

void TestBillEditor::closeAsksOnlyAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    // The picker returns a recipient with only the company filled, so picking alone counts as a
    // change.
    dlg.setRecipientPicker(
        [](QWidget *) { return std::optional<Recipient>(Recipient{{"收件公司"}}); });
    if (change == "header")
        set(dlg, "Combo_md", QStringLiteral("美国"));
    else if (change == "date")
        dlg.findChild<QDateEdit *>("DateTimePicker1")->setDate(QDate(2024, 2, 1));
    else if (change == "line")
        addLine(*data.Qry_billDetail);
    else if (change == "recipient")
        dlg.pickRecipient();
    dlg.show();
    seams.answers << Seams::No;
    // Esc is pressed with No queued. The question comes only if something changed.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(seams.texts(),
             asked ? QStringList{QStringLiteral("确定要退出以前 点击保存按钮！")} : QStringList{});
    // Asked, No keeps the bill open; unchanged, it closes at once.
    QCOMPARE(dlg.isVisible(), asked);
}

void TestBillEditor::pickedTextsAreKeptWholeAndCheckedAtSave()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    // 260 characters, ten more than the address takes.
    const QString address = QString(260, u'路');
    TFrm_AddBill dlg(data, Mode::Add);
    dlg.setRecipientPicker([address](QWidget *) {
        return std::optional<Recipient>(
            Recipient{{"收件公司", "李四", "", "010", "139", "", address, "K1A 0B1"}});
    });
    // Picking puts the whole text into the boxes without cutting it to fit.
    dlg.pickRecipient();
    QCOMPARE(get(dlg, "Edit_address"), address);
    QCOMPARE(get(dlg, "Edit_PostCode"), QStringLiteral("K1A 0B1"));
    fillHeader(dlg);
    addLine(*data.Qry_billDetail);
    dlg.show();
    // The save names the field, its limit and the length found, and puts the focus in the address
    // box. No header is written.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(),
             QStringLiteral("“地址”最多可保存 250 个字符，现有 260 个，请删减后再保存。"));
    QCOMPARE(dlg.focusWidget(), dlg.findChild<QWidget *>("Edit_address"));
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'KH00001'").toInt(), 0);
    // What was picked stays on screen, and a text that fits is stored whole.
    QCOMPARE(get(dlg, "Edit_address"), address);
    set(dlg, "Edit_address", address.left(250));
    QVERIFY(dlg.save());
    const QString code = QStringLiteral("KH000012024010501");
    // Exactly 250 characters are stored unchanged, and the postcode lands in yb.
    QCOMPARE(stored(data.db(), "address", code).toString(), address.left(250));
    QCOMPARE(stored(data.db(), "yb", code).toString(), QStringLiteral("K1A 0B1"));
}

void TestBillEditor::basisOnEmptyLinesStartsALine()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    QCOMPARE(lines.rowCount(), 0);
    // With no lines, choosing a basis appends a line that carries that basis and a zero amount.
    dlg.chooseBasis(QStringLiteral("重量"));
    QCOMPARE(lines.rowCount(), 1);
    QCOMPARE(lines.value("jifei").toString(), QStringLiteral("重量"));
    QVERIFY(Money::fromVariant(lines.value("SaleMoney")).isZero());
    lines.setValue("zzl", 12.5);
    lines.setValue("SalePrice", 3);
    lines.setValue("SaleMoney", 99); // typed by hand
    // Choosing the basis again recomputes the amount from weight and price, 12.5 × 3 = 37.5,
    // replacing the 99 typed by hand.
    dlg.chooseBasis(QStringLiteral("重量"));
    QCOMPARE(Money::fromVariant(lines.value("SaleMoney")).toString(), QStringLiteral("37.5"));
    dlg.deleteLine();
    QCOMPARE(lines.rowCount(), 0);
    // A second delete, with no line left, only has to return.
    dlg.deleteLine();
}

void TestBillEditor::editAndView()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    QVERIFY(saveSampleBill(data));
    const QString code = QStringLiteral("KH000012024010501");
    RecordSet &lines = *data.Qry_billDetail;
    {
        // Edit mode loads the bill that saveSampleBill stored, its header boxes and its one line.
        TFrm_AddBill dlg(data, Mode::Edit);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("保存交易记录"));
        QCOMPARE(get(dlg, "Combo_ck"), QStringLiteral("一号仓"));
        QCOMPARE(get(dlg, "edit_bao"), QStringLiteral("1.5"));
        // Edit_ys shows the one line's 4.00 as 4.
        QCOMPARE(get(dlg, "Edit_ys"), QStringLiteral("4"));
        QCOMPARE(lines.rowCount(), 1);
        set(dlg, "Combo_ck", QStringLiteral("二号仓"));
        // A 200 cm line is 0.8 m³ at 10, that is 8.00. Added to the first line's 4.00, ys becomes
        // 12.
        addLine(lines, 200);
        QVERIFY(dlg.save());
    }
    QCOMPARE(stored(data.db(), "ck", code).toString(), QStringLiteral("二号仓"));
    QCOMPARE(lineCount(data.db(), code), 2);
    QCOMPARE(stored(data.db(), "ys", code).toDouble(), 12.0);

    // Opened with this code argument, the dialog has OK disabled and save() refuses, so the
    // warehouse typed here never reaches the database.
    TFrm_AddBill view(data, Mode::Edit, QStringLiteral("KH0000120240105"));
    QVERIFY(!view.findChild<QPushButton *>("Btn_ok")->isEnabled());
    set(view, "Combo_ck", QStringLiteral("看看而已"));
    QVERIFY(!view.save());
    view.reject();
    QCOMPARE(stored(data.db(), "ck", code).toString(), QStringLiteral("二号仓"));
}

void TestBillEditor::paymentMethodRunningTotalAndPickers()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    TFrm_AddBill dlg(data, Mode::Add);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *bank = dlg.findChild<QLineEdit *>("Edit_yh");
    auto *chooseBank = dlg.findChild<QWidget *>("SpeedButton5");
    set(dlg, "Combo_fs", QStringLiteral("现结"));
    // Of the three payment methods tried, only the third shows the bank box and its picker button.
    QVERIFY(!bank->isVisible());
    QVERIFY(!chooseBank->isVisible());
    set(dlg, "Combo_fs", QStringLiteral("其它"));
    QVERIFY(!bank->isVisible());
    set(dlg, "Combo_fs", QStringLiteral("转账"));
    QVERIFY(bank->isVisible());
    QVERIFY(chooseBank->isVisible());

    auto *fee = dlg.findChild<QLineEdit *>("edit_bao");
    // Edit_zong follows edit_bao: 12.5 after it is typed, unchanged by typing into Edit_je, and
    // still 12.5 when an x makes the fee text invalid.
    fee->clear();
    QTest::keyClicks(fee, "12.5");
    QCOMPARE(get(dlg, "Edit_zong"), QStringLiteral("12.5"));
    QTest::keyClicks(dlg.findChild<QLineEdit *>("Edit_je"), "99");
    QCOMPARE(get(dlg, "Edit_zong"), QStringLiteral("12.5"));
    QTest::keyClicks(fee, "x");
    QCOMPARE(get(dlg, "Edit_zong"), QStringLiteral("12.5"));

    dlg.setRecipientPicker([](QWidget *) {
        return std::optional<Recipient>(
            Recipient{{"收件公司", "李四", "", "010", "139", "", "北京", "100000"}});
    });
    set(dlg, "Memo1", QStringLiteral("旧证件"));
    // Picking a recipient fills the company and the postcode and clears Memo1.
    dlg.pickRecipient();
    QCOMPARE(get(dlg, "Edit_User"), QStringLiteral("收件公司"));
    QCOMPARE(get(dlg, "Memo1"), QString());
    QCOMPARE(get(dlg, "Edit_PostCode"), QStringLiteral("100000"));
    dlg.setBankPicker([](QWidget *) {
        return std::optional<BankChoice>(BankChoice{"中国银行", "6222", "澜舟", "USD"});
    });
    // The bank choice fills the account box Edit_zh and the currency box Edit_bz.
    dlg.pickBank();
    QCOMPARE(get(dlg, "Edit_zh"), QStringLiteral("6222"));
    QCOMPARE(get(dlg, "Edit_bz"), QStringLiteral("USD"));
}

void TestBillEditor::deleteBill()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    // With no bill in the list, nothing is asked and nothing is removed.
    QVERIFY(!billCommands().removeRecord(data, nullptr));
    QVERIFY(seams.shown.isEmpty());
    QVERIFY(saveSampleBill(data));
    // The queued answers are used in order. No refuses the first removal and keeps the line; Yes
    // lets the second removal delete lines and header and empties the list.
    seams.answers << Seams::No << Seams::Yes;
    QVERIFY(!billCommands().removeRecord(data, nullptr));
    QCOMPARE(lineCount(data.db(), "KH000012024010501"), 1);
    QVERIFY(billCommands().removeRecord(data, nullptr));
    // The last message's caption ends in a space.
    QCOMPARE(seams.shown.last().caption, QStringLiteral("警告 "));
    QCOMPARE(lineCount(data.db(), "KH000012024010501"), 0);
    QVERIFY(stored(data.db(), "BillCode", "KH000012024010501").isNull());
    QCOMPARE(data.Qry_BILL->rowCount(), 0);
}

void TestBillEditor::failedDeleteKeepsTheBill_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("lines cannot go") << "T_SaleDetail";
    // Deletes are blocked on one table. In the second row the lines go first and the header then
    // fails.
    QTest::newRow("header cannot go after the lines") << "T_sale";
}

void TestBillEditor::failedDeleteKeepsTheBill()
{
    QFETCH(QString, blocked);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    {
        TFrm_AddBill dlg(data, Mode::Add);
        fillHeader(dlg);
        addLine(*data.Qry_billDetail);
        addLine(*data.Qry_billDetail, 200);
        QVERIFY(dlg.save());
    }
    const QString code = QStringLiteral("KH000012024010501");
    // After this call, a DELETE on the named table fails.
    QVERIFY(blockWrites(data.db(), blocked, "DELETE"));
    seams.answers << Seams::Yes;
    // Either way the removal is undone: both lines, the header and the list row remain.
    QVERIFY(!billCommands().removeRecord(data, nullptr));
    QCOMPARE(seams.lastText(), QStringLiteral("删除记录失败!"));
    QCOMPARE(lineCount(data.db(), code), 2);
    QCOMPARE(stored(data.db(), "BillCode", code).toString(), code);
    QCOMPARE(data.Qry_BILL->rowCount(), 1);
}

// The stored header says one thing, the stored lines another: closing the editor writes the
// totals of the lines, rounded where the office rounds them.
void TestBillEditor::changedOrDeletedWhileOpen_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownAfter");
    // answer is queued for the question that follows the refused save. Yes reads the bill again,
    // No keeps what was typed, and Ok only acknowledges the deletion. shownAfter is the remark
    // box's text afterwards.
    QTest::newRow("changed, read again") << false << int(Seams::Yes) << "B 的备注";
    QTest::newRow("changed, input kept") << false << int(Seams::No) << "A 的备注";
    QTest::newRow("deleted") << true << int(Seams::Ok) << "A 的备注";
}

// Another workstation (a second connection) saves or deletes the bill open here.
void TestBillEditor::changedOrDeletedWhileOpen()
{
    QFETCH(bool, deleted);
    QFETCH(int, answer);
    QFETCH(QString, shownAfter);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    QVERIFY(saveSampleBill(data));
    const QString code = QStringLiteral("KH000012024010501");
    Database &db = data.db();
    TFrm_AddBill dlg(data, Mode::Edit);
    QString error;
    // A second connection acts as the other workstation.
    auto other = Database::open(f.holder.params(), &error);
    QVERIFY2(other, qPrintable(error));
    if (deleted)
        QVERIFY(BillStore::remove(*other, code));
    else
        K7_VERIFY_SQL(*other, exec("UPDATE T_sale SET beizhu = 'B 的备注', ChangedBy = '李四', "
                                   "RowVersion = RowVersion + 1 WHERE BillCode = ?",
                                   {code}));
    set(dlg, "Memo2", QStringLiteral("A 的备注"));
    // A line added here must not be stored once the save is refused.
    addLine(*data.Qry_billDetail, 200);
    seams.answers << answer;
    // The refusal starts with the general save error, followed by who changed the bill or that it
    // was deleted.
    QVERIFY(!dlg.save());
    QVERIFY2(seams.lastText().startsWith(QStringLiteral("数据出错,单据不能保存!\n")),
             qPrintable(seams.lastText()));
    if (deleted) {
        QCOMPARE(seams.lastText(),
                 QStringLiteral("数据出错,单据不能保存!\n该记录已被其他用户删除"));
        QCOMPARE(lineCount(db, code), 0);
        QVERIFY(stored(db, "BillCode", code).isNull());
    } else {
        QVERIFY2(seams.lastText().contains(QStringLiteral("该记录已被其他用户（李四）")),
                 qPrintable(seams.lastText()));
        QCOMPARE(stored(db, "beizhu", code).toString(), QStringLiteral("B 的备注"));
        // The stored bill still has only its first line.
        QCOMPARE(lineCount(db, code), 1);
    }
    QCOMPARE(get(dlg, "Memo2"), shownAfter);
    // After Yes, the reload drops the added line and shows the other remark, and the next save
    // goes through against the new version.
    if (answer == Seams::Yes) {
        // Read again: the other's lines and remark, and this save goes through.
        QCOMPARE(data.Qry_billDetail->rowCount(), 1);
        set(dlg, "Memo2", QStringLiteral("C 的备注"));
        QVERIFY(dlg.save());
        QCOMPARE(stored(db, "beizhu", code).toString(), QStringLiteral("C 的备注"));
    }
}

// The stored lines are rewritten behind the editor, and the header totals are set to values no
// line gives. Opening the bill in Edit mode and closing it must write the totals recomputed from
// the lines, with no message.
void TestBillEditor::closingBringsStoredTotalsInLine()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    QVERIFY(saveSampleBill(data));
    const QString code = QStringLiteral("KH000012024010501");
    Database &db = data.db();
    // Line one becomes 100.5 with 3 pieces, and a second line of 50 with 2 pieces is added.
    K7_VERIFY_SQL(db, exec("UPDATE T_SaleDetail SET SaleMoney = 100.5, Number = 3, zong = 4.125, "
                           "tiji = 0.126, caiji = 5.4149, zzl = 3.006 WHERE BillCode = ?",
                           {code}));
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO T_SaleDetail (BillCode, SaleMoney, Number, zong, tiji, caiji, "
                       "zzl) VALUES (?, 50, 2, 1, 0.1, 1, 2)",
                       {code}));
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_sale SET ys = 999, hj = 999, js = 99, sl = 99, tj = 99, cj = 99, "
                       "zl = 99 WHERE BillCode = ?",
                       {code}));
    {
        TFrm_AddBill dlg(data, Mode::Edit);
        QCOMPARE(data.Qry_billDetail->rowCount(), 2);
        // Only opening and then closing the dialog writes the totals.
        dlg.reject();
    }
    // ys is 100.5 + 50, and hj adds the header fees 1.5, 2, 0 and 0.25. js is 3 + 2 pieces.
    QCOMPARE(stored(db, "ys", code).toDouble(), 150.5);
    QCOMPARE(stored(db, "hj", code).toDouble(), 150.5 + 1.5 + 2 + 0 + 0.25);
    QCOMPARE(stored(db, "js", code).toDouble(), 5.0);
    QCOMPARE(stored(db, "sl", code).toDouble(), 5.125); // summed, not rounded
    // tj is 0.126 + 0.1 = 0.226, kept as 0.23; cj is 5.4149 + 1 = 6.4149, kept as 6.41; zl is
    // 3.006 + 2 = 5.006, kept as 5.01.
    QCOMPARE(stored(db, "tj", code).toDouble(), 0.23);
    QCOMPARE(stored(db, "cj", code).toDouble(), 6.41);
    QCOMPARE(stored(db, "zl", code).toDouble(), 5.01);
    // Bringing the totals in line shows no message.
    QVERIFY(seams.shown.isEmpty());
}

QTEST_MAIN(TestBillEditor)
#include "tst_billeditor.moc"

void TestBillEditor::numbersAreRefusedByName_data()
{
    // A comma used as the decimal point gets its own hint. 1e400 is beyond a double's range and,
    // like the oversized insured value, is refused as out of range.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // Boxes by objectName; cargo cells by field (lower case).
    QTest::newRow("fee too big") << "Edit_je"
                                 << "99999999999999999"
                                 << "保价金额超出范围";
    QTest::newRow("fee with a comma") << "edit_bao"
                                      << "1,5"
                                      << "包装费必须是数字，小数点请用“.”";
    QTest::newRow("fee left empty") << "edit_tihuo"
                                    << ""
                                    << "提货费必须是数字";
    QTest::newRow("weight as text") << "zzl"
                                    << "abc"
                                    << "总重量必须是数字";
    QTest::newRow("weight with a comma") << "zzl"
                                         << "1,5"
                                         << "总重量必须是数字，小数点请用“.”";
    QTest::newRow("weight overflows") << "zzl"
                                      << "1e400"
                                      << "总重量超出范围";
    QTest::newRow("length as text") << "chang"
                                    << "abc"
                                    << "长必须是数字";
    QTest::newRow("price as text") << "saleprice"
                                   << "x"
                                   << "单价必须是数字";
}

void TestBillEditor::numbersAreRefusedByName()
{
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    fillHeader(dlg);
    set(dlg, "Edit_bj", "5");
    set(dlg, "Edit_je", "100");
    addLine(lines);
    addLine(lines);
    // A first letter in upper case or an edit_ prefix marks a header box; anything else is a field
    // of the first cargo line.
    if (where.front().isUpper() || where.startsWith("edit_")) {
        // Real keys: the box keeps every one of them, the save names the column.
        auto *box = dlg.findChild<QLineEdit *>(where);
        QVERIFY(box);
        box->clear();
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
    } else {
        // A pasted or earlier line: every line is checked, not only the current one.
        lines.setValue(0, where, typed);
        // The current row moves to the second line, so the check must look past the current line.
        lines.setCurrentRow(1);
    }
    // The save is refused with the field's own message, and nothing is stored.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.lastText(), refusal);
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'KH00001'").toInt(), 0);
    // A box keeps the rejected text. For a cargo field the current row moves back to the faulty
    // first line. Both lines remain.
    if (where.front().isUpper() || where.startsWith("edit_"))
        QCOMPARE(get(dlg, where.toLatin1().constData()), typed);
    else
        QCOMPARE(lines.currentRow(), 0);
    QCOMPARE(lines.rowCount(), 2);
}

void TestBillEditor::longProductNameIsCutByTheGridEditor()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, Mode::Add);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    fillHeader(dlg);
    addLine(lines);
    DataGrid *grid = dlg.grid();
    // The Product cell of the first line; its column must be shown before it can be edited.
    const QModelIndex cell = lines.model()->index(0, lines.fieldIndex("Product"));
    QVERIFY(!grid->isColumnHidden(cell.column()));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The open cell editor is the line edit inside the grid's viewport.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, "ABCDEFGHIJK"); // 11 characters; the column holds 10
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once Return has been handled.
    QTRY_COMPARE(lines.value(0, "Product").toString(), QStringLiteral("ABCDEFGHIJ"));
    const QString code = dlg.billCode();
    // The shortened name is what gets stored.
    QVERIFY(dlg.save());
    QCOMPARE(
        data.db().value("SELECT Product FROM T_SaleDetail WHERE BillCode = ?", {code}).toString(),
        QStringLiteral("ABCDEFGHIJ"));
}

void TestBillEditor::computedCellsKeepTheirValues()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomer(data);
    RecordSet &lines = *data.Qry_billDetail;
    const QString code = QStringLiteral("KH000012024010501");
    double caiji = 0;
    QString shownTotal;
    {
        TFrm_AddBill dlg(data, Mode::Add);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        fillHeader(dlg);
        // 120 × 100 × 160 cm is 67.80379… cubic feet.
        addLine(lines, 120);
        lines.setValue("kuan", 100);
        lines.setValue("gao", 160);
        lines.setValue("Number", 1);
        lines.setValue("jifei", QStringLiteral("材积"));
        // The line is priced by caiji at this unit price.
        lines.setValue("SalePrice", 0.37875);
        lines.post();
        // cargoVolume gives the expected caiji and tiji for these sizes and one piece.
        caiji = cargoVolume(120, 1, 100, 160).caiji;
        QCOMPARE(lines.value(0, "caiji").toDouble(), caiji);
        DataGrid *grid = dlg.grid();
        // Tab is pressed once per shown column, starting at the first, and each cell reached is
        // recorded by field name.
        const QList<int> shown = grid->shownColumns();
        grid->setFocus();
        grid->setCurrentIndex(lines.model()->index(0, shown.first()));
        QStringList visited;
        for (int i = 0; i < shown.size(); ++i) {
            visited << lines.fieldName(grid->currentIndex().column()).toLower();
            grid->edit(grid->currentIndex());
            // Through the open editor, as typing Tab in a cell does.
            QWidget *editor = grid->viewport()->findChild<QLineEdit *>();
            // When no editor is open or visible, the key goes to the grid itself.
            QTest::keyClick(editor && editor->isVisible() ? editor : static_cast<QWidget *>(grid),
                            Qt::Key_Tab);
        }
        // Tab skips the computed caiji and tiji cells, yet every other shown column is reached.
        QVERIFY2(!visited.contains("caiji") && !visited.contains("tiji"),
                 qPrintable(visited.join(',')));
        // Every other shown column of the line was reached.
        for (int c : shown) {
            const QString name = lines.fieldName(c).toLower();
            if (name != "caiji" && name != "tiji")
                QVERIFY2(visited.contains(name),
                         qPrintable(name + " not reached: " + visited.join(',')));
        }
        // Moving through the cells left the computed values unchanged.
        QCOMPARE(lines.value(0, "caiji").toDouble(), caiji);
        QCOMPARE(lines.value(0, "tiji").toDouble(), cargoVolume(120, 1, 100, 160).tiji);
        // The total shown before the save is kept so it can be compared with the stored hj after
        // the dialog closes.
        shownTotal = get(dlg, "Edit_zong");
        QVERIFY(dlg.save());
    }
    Database &db = data.db();
    QCOMPARE(db.value("SELECT caiji FROM T_SaleDetail WHERE BillCode = ?", {code}).toDouble(),
             caiji);
    // What the editor showed is what the bill holds after closing.
    QCOMPARE(formatGeneral(stored(db, "hj", code).toDouble()), shownTotal);
}
