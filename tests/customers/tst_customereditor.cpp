/*
 * Exercises the customer add and edit dialog against a seeded database and the workspace's
 * customer list Qry_Cust. It covers the checks a save runs and where they leave focus, and the
 * columns an insert writes. It also covers automatic numbering with its stored next code, renames
 * carried into contacts and schedules, and rollback on failure. The record navigator, the
 * unsaved-change question and the category picker are tested too. The clock is fixed per test so
 * default dates are known. A FakeSeams instance records every message and opened address and
 * supplies queued answers to questions.
 */
#include "customers/categoryeditor.h"
#include "customers/categorytree.h"
#include "customers/customereditor.h"
#include "editorfixture.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "support/boxes.h"
#include "support/fakeseams.h"
#include "widgets/textlimitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
using Mode = TFrm_AddCust::Mode;

void type(QWidget &dlg, const char *name, const QString &text)
{
    // A false result from Boxes::type fails the test, naming the box.
    QVERIFY2(Boxes::type(dlg, QLatin1String(name), text), name);
}

QString text(QWidget &dlg, const char *name)
{
    return Boxes::text(dlg, QLatin1String(name));
}

// Each seeded customer belongs to the logged-in operator; mobile and fax default to empty.
void addCustomer(Database &db, const QString &code, const QString &company, const QString &tel,
                 const QString &mobile = {}, const QString &fax = {})
{
    QVERIFY2(db.exec("INSERT INTO Custom (CustCode, Company, tel, Mobile, fax, F_User) "
                     "VALUES (?, ?, ?, ?, ?, '张三')",
                     {code, company, tel, mobile, fax}),
             qPrintable(db.lastError()));
}

void openList(TFrm_Data &data)
{
    // The dialogs read the list's current row and add new customers to it, so each test opens it
    // before building a dialog.
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", {}, {}, "CustCode"));
}

void clickSave(TFrm_AddCust &dlg)
{
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
}

void showActive(QWidget &dlg)
{
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

int customerCount(Database &db)
{
    return db.value("SELECT COUNT(*) FROM Custom").toInt();
}

int softInfoFlag(Database &db)
{
    // The stored numbering flag, which the numbering tests expect to stay 0.
    return db.value("SELECT F_custCode FROM T_SoftInfo").toInt();
}
} // namespace

class TestCustomerEditor : public QObject
{
    Q_OBJECT
private slots:
    // A fixed clock gives the dialog's default date a known value. cleanup restores the real clock
    // so other tests are unaffected.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }
    void addChecks_data();
    void addChecks();
    void addWritesEveryColumnAndProposesNext();
    void numberingChoiceIsStoredEvenWhenRefused();
    void uncheckedNumberingEmptiesTheCode();
    void editChecksIgnoreTheCustomerItself();
    void renameCarriesIntoContactsAndActivities();
    void failedRenameRollsEverythingBack();
    void codeTakenMeanwhileIsADuplicate();
    void failedInsertKeepsTheBoxes();
    void worksOnASingleCustomerList();
    void navigatorMovesTheList();
    void changedInputIsAskedFor();
    void customCaptionsAndDropDowns();
    void doubleClicksOpenAddresses();
    void categoryPicker();
};

void TestCustomerEditor::addChecks_data()
{
    // Every check is in tst_customerrules; here the dialog shows them, keeps the boxes and
    // brings the first page and the box at fault to the front.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<bool>("autoNumbering");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Seeds are KH0001, with telephone, mobile 138 and a fax, and KH0009, with mobile 137 and no
    // telephone.
    QTest::newRow("no company") << "KH0002"
                                << " "
                                << "1"
                                << ""
                                << "" << true << "客户名称不能为空!"
                                << "Edit_CustName";
    QTest::newRow("code not numbered") << "KH00A1"
                                       << "甲"
                                       << "1"
                                       << ""
                                       << "" << true << "请保持客户编码最后四位为数字"
                                       << "Edit_Code";
    // A taken code is reported without a focus target. Under automatic numbering the box moves on
    // to the next free code.
    QTest::newRow("code taken") << "KH0001"
                                << "乙"
                                << "1"
                                << ""
                                << "" << true << "客户编号有重复!"
                                << "";
    // The message names the customer already holding the mobile.
    QTest::newRow("mobile taken") << "KH0002"
                                  << "乙"
                                  << ""
                                  << "138"
                                  << "" << true << "与KH0001手机有重复"
                                  << "Edit_Mobile";
    // A repeated company name is not a collision and saves.
    QTest::newRow("same company allowed") << "KH0002"
                                          << "甲公司"
                                          << "3"
                                          << ""
                                          << "" << true << ""
                                          << "";
    // KH0009 has no telephone; a blank box has nothing to collide with.
    QTest::newRow("blank telephone with mobile") << "KH0002"
                                                 << "乙"
                                                 << "  "
                                                 << "139"
                                                 << "" << true << ""
                                                 << "";
}

void TestCustomerEditor::addChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, company);
    QFETCH(QString, tel);
    QFETCH(QString, mobile);
    QFETCH(QString, fax);
    QFETCH(bool, autoNumbering);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲公司", "010-1", "138", "010-9");
    addCustomer(f.db(), "KH0009", "丁公司", "", "137");
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, autoNumbering);
    dlg.findChild<QCheckBox *>("cb_Auto")->setChecked(autoNumbering);
    showActive(dlg);
    // Starting on another tab shows that a refusal brings the first page back.
    dlg.findChild<QTabWidget *>("PageControl1")->setCurrentIndex(2);
    type(dlg, "Edit_Code", code);
    type(dlg, "Edit_CustName", company);
    type(dlg, "Edit_tel", tel);
    type(dlg, "Edit_Mobile", mobile);
    type(dlg, "Edit_Fax", fax);
    type(dlg, "Edit_Address", "某路1号");
    clickSave(dlg);
    QCOMPARE(seams.lastText(), message);
    if (message.isEmpty()) {
        QCOMPARE(customerCount(f.db()), 3);
        // After a successful add, the list's current row is the new customer.
        QCOMPARE(f.data->Qry_Cust->value("CustCode").toString(), code);
        return;
    }
    QCOMPARE(seams.shown.last().caption, QString("提醒"));
    QCOMPARE(customerCount(f.db()), 2);
    QCOMPARE(f.data->Qry_Cust->rowCount(), 2);
    QCOMPARE(dlg.findChild<QTabWidget *>("PageControl1")->currentIndex(), 0);
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Nothing the operator typed is lost; a taken code under automatic numbering gives way
    // to the next free one, so that one more save succeeds.
    const QHash<QString, QString> nextFree = {{"KH0001", "KH0002"}, {"kh0001", "kh0002"}};
    const bool renumbered = autoNumbering && message == QString("客户编号有重复!");
    QCOMPARE(text(dlg, "Edit_Code"), renumbered ? nextFree.value(code) : code);
    QCOMPARE(text(dlg, "Edit_CustName"), company);
    QCOMPARE(text(dlg, "Edit_Mobile"), mobile);
    QCOMPARE(text(dlg, "Edit_Address"), QString("某路1号"));
}

void TestCustomerEditor::addWritesEveryColumnAndProposesNext()
{
    K7_EDITOR_FIXTURE(f);
    f.db().exec("INSERT INTO Dict_Cust_Category (Code, Name) VALUES ('01', '华北')");
    // With automatic numbering on, the stored proposal becomes the dialog's starting code.
    f.data->ini().setValue("Other", "custCode", "KH0009");
    openList(*f.data);
    FakeSeams seams;
    // Held in a unique_ptr so the dialog can be destroyed before a second one reads what it
    // stored.
    auto dlg = std::make_unique<TFrm_AddCust>(*f.data, Mode::Add, true);
    QCOMPARE(dlg->windowTitle(), QString("新增客户信息"));
    QCOMPARE(dlg->findChild<QPushButton *>("Btn_OK")->text(), QString("保存新增"));
    QCOMPARE(text(*dlg, "Edit_Code"), QString("KH0009"));
    QCOMPARE(text(*dlg, "Combo_User"), QString("张三"));
    QCOMPARE(text(*dlg, "Combo_Country"), QString("中国"));
    QCOMPARE(dlg->findChild<QDateEdit *>("DateEdit1")->date(), QDate(2024, 5, 6));
    QVERIFY(!dlg->findChild<QPushButton *>("Btn_Next")->isEnabled());

    const QList<QPair<const char *, QString>> typed = {{"Edit_CustName", " 厦门银行 "},
                                                       {"Combo_CustType", "正式客户"},
                                                       {"Combo_CustLevel", "A"},
                                                       {"Edit_Main", "王五"},
                                                       {"Edit_Income", "X1"},
                                                       {"Edit_tel", "0592-1"},
                                                       {"Edit_Mobile", "139"},
                                                       {"Edit_Fax", "0592-2"},
                                                       {"Edit_Address", "湖滨路"},
                                                       {"Edit_Zip", "361000"},
                                                       {"Edit_Url", "x.cn"},
                                                       {"Edit_Email", "a@x.cn"},
                                                       {"Edit_OtherInfo", "其它"},
                                                       {"Memo1", " 简介 "},
                                                       {"Combo_Province", "福建省"},
                                                       {"Combo_city", "厦门市"},
                                                       {"Combo_CustFrom", "展会"},
                                                       {"Memo2", "备注"},
                                                       {"Memo3", "对手"},
                                                       {"edit_other1", "f1"},
                                                       {"Edit_other6", "f6"}};
    for (const auto &[name, value] : typed)
        type(*dlg, name, value);
    dlg->findChild<QDateEdit *>("DateEdit1")->setDate(QDate(2024, 1, 2));
    // The picker is created as a child of the dialog, so findChild reaches it. Picking 01 shows
    // its name in the box, while the row stores the code.
    dlg->findChild<QToolButton *>("Btn_Category")->click();
    auto *picker = dlg->findChild<TFrm_Tree *>();
    QVERIFY(picker);
    picker->tree()->setCurrentItem(findCategoryNode(picker->tree(), "01"));
    picker->findChild<QToolButton *>("Btn_Select")->click();
    QCOMPARE(text(*dlg, "Edit_Category"), QString("华北"));
    clickSave(*dlg);
    QCOMPARE(seams.texts(), QStringList());

    const auto rows = f.db().rows(
        "SELECT CustCode, Company, CustType, Category, CustLevel, country, province, city, "
        "address, postcode, tel, fax, Mobile, url, email, MainContact, income, OtherInfo, "
        "introduce, memo2, memo3, CustFrom, F_User, AddDate, field1, field6, pinyin FROM Custom");
    QCOMPARE(rows.size(), 1);
    // The first 23 selected columns in order. The company is stored trimmed, but the introduction
    // memo keeps its blanks; country and owner come from the dialog's defaults.
    const QStringList expected = {"KH0009", "厦门银行", "正式客户", "01",     "A",      "中国",
                                  "福建省", "厦门市",   "湖滨路",   "361000", "0592-1", "0592-2",
                                  "139",    "x.cn",     "a@x.cn",   "王五",   "X1",     "其它",
                                  " 简介 ", "备注",     "对手",     "展会",   "张三"};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(rows[0].value(i).toString(), expected[i]);
    QCOMPARE(rows[0].value(23).toDate(), QDate(2024, 1, 2));
    QCOMPARE(rows[0].value(24).toString(), QString("f1"));
    QCOMPARE(rows[0].value(25).toString(), QString("f6"));
    // Initials come from the trimmed company name: 厦门银行 gives xmyh.
    QCOMPARE(rows[0].value(26).toString(), QString("xmyh"));
    // The workspace's list shows the new customer at once.
    QCOMPARE(f.data->Qry_Cust->rowCount(), 1);
    QCOMPARE(f.data->Qry_Cust->value("Company").toString(), QString("厦门银行"));

    // Ready for the next customer of a series.
    QCOMPARE(text(*dlg, "Edit_Code"), QString("KH0010"));
    for (const char *cleared : {"Edit_CustName", "Edit_tel", "Memo1", "Combo_city"})
        QCOMPARE(text(*dlg, cleared), QString());
    QCOMPARE(text(*dlg, "Combo_CustType"), QString("正式客户"));
    QCOMPARE(text(*dlg, "Edit_Category"), QString("华北"));
    QCOMPARE(text(*dlg, "edit_other1"), QString("f1"));
    QTest::mouseClick(dlg->findChild<QPushButton *>("Btn_Cancel"), Qt::LeftButton);
    // Cancel stores the next code, which the next dialog then proposes.
    QCOMPARE(f.data->ini().value("other", "CUSTCODE"), QString("KH0010"));
    dlg.reset();
    TFrm_AddCust next(*f.data, Mode::Add, true);
    QCOMPARE(text(next, "Edit_Code"), QString("KH0010"));
}

void TestCustomerEditor::numberingChoiceIsStoredEvenWhenRefused()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, true);
    QSignalSpy changed(&dlg, &TFrm_AddCust::autoNumberingChanged);
    // Unchecking emits autoNumberingChanged once. The dialog reports numbering off even though the
    // save is then refused as a duplicate.
    dlg.findChild<QCheckBox *>("cb_Auto")->setChecked(false);
    type(dlg, "Edit_Code", "KH0001");
    type(dlg, "Edit_CustName", "乙");
    type(dlg, "Edit_tel", "2");
    clickSave(dlg);
    QCOMPARE(seams.lastText(), QString("客户编号有重复!"));
    QCOMPARE(softInfoFlag(f.db()), 0);
    QCOMPARE(dlg.autoNumbering(), false);
    QCOMPARE(changed.count(), 1);
    // A save refused before the choice is read leaves it alone.
    TFrm_AddCust again(*f.data, Mode::Add, false);
    QVERIFY(again.findChild<QCheckBox *>("cb_Auto")->isChecked());
    QCOMPARE(text(again, "Edit_Code"), QString());
    // An empty code is refused before the numbering choice is read, so the flag stays unwritten.
    clickSave(again);
    QCOMPARE(seams.lastText(), QString("客户编号不能为空!"));
    QCOMPARE(softInfoFlag(f.db()), 0);
}

void TestCustomerEditor::uncheckedNumberingEmptiesTheCode()
{
    K7_EDITOR_FIXTURE(f);
    openList(*f.data);
    f.data->ini().setValue("Other", "custCode", "KH0005");
    FakeSeams seams;
    {
        TFrm_AddCust dlg(*f.data, Mode::Add, true);
        dlg.findChild<QCheckBox *>("cb_Auto")->setChecked(false);
        type(dlg, "Edit_CustName", "乙");
        type(dlg, "Edit_tel", "2");
        clickSave(dlg);
        QCOMPARE(seams.texts(), QStringList());
        // With numbering off, a successful save empties the code box instead of proposing a next
        // code.
        QCOMPARE(text(dlg, "Edit_Code"), QString());
        QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_Cancel"), Qt::LeftButton);
    }
    // Numbering off: closing keeps the stored proposal as it was.
    QCOMPARE(f.data->ini().value("Other", "custCode"), QString("KH0005"));
    QCOMPARE(softInfoFlag(f.db()), 0);
}

void TestCustomerEditor::editChecksIgnoreTheCustomerItself()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1", "11", "111");
    addCustomer(f.db(), "KH0002", "乙", "2", "22", "222");
    openList(*f.data);
    // Row 1 of the list is KH0002, so the edit dialog opens on it with the code box locked.
    f.data->Qry_Cust->setCurrentRow(1);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    QCOMPARE(dlg.windowTitle(), QString("编辑客户信息"));
    QCOMPARE(text(dlg, "Edit_Code"), QString("KH0002"));
    QVERIFY(!dlg.findChild<QLineEdit *>("Edit_Code")->isEnabled());
    type(dlg, "Memo2", "新备注");
    // The customer's own telephone, mobile and fax must not collide with themselves.
    clickSave(dlg);
    QCOMPARE(seams.texts(), QStringList());
    QCOMPARE(f.db().value("SELECT memo2 FROM Custom WHERE CustCode = 'KH0002'").toString(),
             QString("新备注"));

    // A fax held by KH0001 is refused, and the row keeps its old fax.
    type(dlg, "Edit_Fax", "111");
    clickSave(dlg);
    QCOMPARE(seams.lastText(), QString("与KH0001传真有重复"));
    QCOMPARE(f.db().value("SELECT fax FROM Custom WHERE CustCode = 'KH0002'").toString(),
             QString("222"));
}

void TestCustomerEditor::renameCarriesIntoContactsAndActivities()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    addCustomer(f.db(), "KH0002", "丙", "2");
    Database &db = f.db();
    db.exec("INSERT INTO Contact (CustCode, Company, ContactName) VALUES ('KH0001', '甲', 'a')");
    // Contact b belongs to KH0002 yet carries the old name 甲 and is renamed too, so matching
    // includes the old company name; c keeps 丙.
    db.exec("INSERT INTO Contact (CustCode, Company, ContactName) VALUES ('KH0002', '甲', 'b')");
    db.exec("INSERT INTO Contact (CustCode, Company, ContactName) VALUES ('KH0002', '丙', 'c')");
    db.exec("INSERT INTO T_Schedule (CustCode, Company) VALUES ('KH0001', '甲')");
    openList(*f.data);
    FakeSeams seams;
    // Edit opens on the list's first row, KH0001.
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    type(dlg, "Edit_CustName", "甲新");
    clickSave(dlg);
    QCOMPARE(seams.texts(), QStringList());
    auto companies = [&](const QString &sql) {
        QStringList out;
        for (const auto &r : db.rows(sql))
            out << r.value(0).toString();
        return out;
    };
    QCOMPARE(companies("SELECT Company FROM Contact ORDER BY ContactId"),
             QStringList({"甲新", "甲新", "丙"}));
    QCOMPARE(companies("SELECT Company FROM T_Schedule"), QStringList({"甲新"}));
    // Initials are recomputed from the new name: 甲新 gives jx.
    QCOMPARE(companies("SELECT pinyin FROM Custom WHERE CustCode = 'KH0001'"), QStringList({"jx"}));

    // Saved again without a new name: nothing more is rewritten.
    db.exec("INSERT INTO Contact (CustCode, Company, ContactName) VALUES ('KH0001', '甲', 'd')");
    clickSave(dlg);
    // The second save keeps the same name, so the newly added contact d is not rewritten.
    QCOMPARE(companies("SELECT Company FROM Contact WHERE ContactName = 'd'"), QStringList({"甲"}));
}

void TestCustomerEditor::failedRenameRollsEverythingBack()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    Database &db = f.db();
    db.exec("INSERT INTO Contact (CustCode, Company, ContactName) VALUES ('KH0001', '甲', 'a')");
    db.exec("INSERT INTO T_Schedule (CustCode, Company) VALUES ('KH0001', '甲')");
    // Updates of T_Schedule now fail, so the rename fails at the schedule step.
    QVERIFY2(f.blockWrites("T_Schedule", "UPDATE"), qPrintable(db.lastError()));
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    type(dlg, "Edit_CustName", "甲新");
    type(dlg, "Edit_Mobile", "188");
    clickSave(dlg);
    QCOMPARE(seams.lastText(), QString("保存数据失败!"));
    QCOMPARE(seams.shown.last().caption, QString("提醒"));
    // Everything written before the failure is undone: contact, company and mobile are back as
    // they were. No transaction stays open, and the list still shows the old name while the boxes
    // keep what was typed.
    QCOMPARE(db.value("SELECT Company FROM Contact").toString(), QString("甲"));
    QCOMPARE(db.value("SELECT Company FROM Custom").toString(), QString("甲"));
    QCOMPARE(db.value("SELECT Mobile FROM Custom").toString(), QString());
    QVERIFY(!db.inTransaction());
    QCOMPARE(f.data->Qry_Cust->value("Company").toString(), QString("甲"));
    QCOMPARE(text(dlg, "Edit_CustName"), QString("甲新"));
    QCOMPARE(text(dlg, "Edit_Mobile"), QString("188"));
}

void TestCustomerEditor::codeTakenMeanwhileIsADuplicate()
{
    K7_EDITOR_FIXTURE(f);
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, true);
    type(dlg, "Edit_Code", "KH0007");
    type(dlg, "Edit_CustName", "乙");
    type(dlg, "Edit_tel", "2");
    // Another workstation saves the same code after the checks, before the insert.
    connect(f.data->Qry_Cust, &RecordSet::rowsInserted, this,
            [&] { addCustomer(f.db(), "kh0007", "他人", "9"); });
    // The rival row is lower-case kh0007 and still counts as a duplicate. The list row added for
    // the save is taken back, and numbering moves the box to KH0008.
    clickSave(dlg);
    QCOMPARE(seams.lastText(), QString("客户编号有重复!"));
    QCOMPARE(customerCount(f.db()), 1);
    QCOMPARE(f.data->Qry_Cust->rowCount(), 0);
    QCOMPARE(text(dlg, "Edit_Code"), QString("KH0008"));
    QCOMPARE(text(dlg, "Edit_CustName"), QString("乙"));
}

void TestCustomerEditor::failedInsertKeepsTheBoxes()
{
    K7_EDITOR_FIXTURE(f);
    // Inserts into Custom now fail, so the save is refused by the database itself. The message
    // starts with the save-failure text, may carry detail after it, and uses the error icon.
    QVERIFY2(f.blockWrites("Custom", "INSERT"), qPrintable(f.db().lastError()));
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, true);
    type(dlg, "Edit_Code", "KH0007");
    type(dlg, "Edit_CustName", "乙");
    type(dlg, "Edit_tel", "2");
    type(dlg, "Memo3", "对手");
    clickSave(dlg);
    QVERIFY(seams.lastText().startsWith("保存数据失败!"));
    QCOMPARE(seams.shown.last().icon, Seams::Icon::Error);
    QCOMPARE(f.data->Qry_Cust->rowCount(), 0);
    QCOMPARE(text(dlg, "Edit_Code"), QString("KH0007"));
    QCOMPARE(text(dlg, "Edit_CustName"), QString("乙"));
    QCOMPARE(text(dlg, "Memo3"), QString("对手"));
}

void TestCustomerEditor::worksOnASingleCustomerList()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    addCustomer(f.db(), "KH0002", "乙", "2");
    // The list holds only KH0002, opened by a plain query. Editing still writes just that row, and
    // an add appends to the same list.
    QVERIFY(f.data->Qry_Cust->open("SELECT * FROM Custom WHERE CustCode = ?", {"KH0002"}));
    FakeSeams seams;
    {
        TFrm_AddCust dlg(*f.data, Mode::Edit, false);
        type(dlg, "Edit_Zip", "100000");
        clickSave(dlg);
    }
    QCOMPARE(f.db().value("SELECT postcode FROM Custom WHERE CustCode = 'KH0002'").toString(),
             QString("100000"));
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM Custom WHERE postcode = '100000'").toInt(), 1);
    TFrm_AddCust add(*f.data, Mode::Add, false);
    type(add, "Edit_Code", "KH0003");
    type(add, "Edit_CustName", "丙");
    type(add, "Edit_tel", "3");
    clickSave(add);
    QCOMPARE(seams.texts(), QStringList());
    QCOMPARE(f.data->Qry_Cust->rowCount(), 2);
    QCOMPARE(customerCount(f.db()), 3);
}

void TestCustomerEditor::navigatorMovesTheList()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    addCustomer(f.db(), "KH0002", "乙", "2");
    f.db().exec("INSERT INTO Dict_Cust_Category (Code, Name) VALUES ('01', '华北')");
    f.db().exec("UPDATE Custom SET Category = '01' WHERE CustCode = 'KH0002'");
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    // On the first row Prior is disabled, and after moving to the last row Last is.
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_Prior")->isEnabled());
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_Next"), Qt::LeftButton);
    QCOMPARE(f.data->Qry_Cust->currentRow(), 1);
    QCOMPARE(text(dlg, "Edit_Code"), QString("KH0002"));
    // Moving reloads the category name for the new row; a customer without a category shows an
    // empty box.
    QCOMPARE(text(dlg, "Edit_Category"), QString("华北"));
    QVERIFY(!dlg.findChild<QPushButton *>("Btn_Last")->isEnabled());
    // Saves now go to the customer the navigator moved to.
    type(dlg, "Edit_CustName", "乙新");
    clickSave(dlg);
    QCOMPARE(f.db().value("SELECT Company FROM Custom WHERE CustCode = 'KH0002'").toString(),
             QString("乙新"));
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_First"), Qt::LeftButton);
    QCOMPARE(text(dlg, "Edit_CustName"), QString("甲"));
    QCOMPARE(text(dlg, "Edit_Category"), QString());
}

void TestCustomerEditor::changedInputIsAskedFor()
{
    K7_EDITOR_FIXTURE(f);
    addCustomer(f.db(), "KH0001", "甲", "1");
    addCustomer(f.db(), "KH0002", "乙", "2");
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    auto *next = dlg.findChild<QPushButton *>("Btn_Next");
    auto *first = dlg.findChild<QPushButton *>("Btn_First");
    // Nothing typed: no question.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(seams.shown.isEmpty());
    type(dlg, "Edit_Main", "王经理");
    // Cancel to the first question keeps the dialog on KH0001 with the typed contact. Yes to the
    // second saves it and moves on.
    seams.answers << Seams::Cancel << Seams::Yes;
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(f.data->Qry_Cust->currentRow(), 0);
    QCOMPARE(text(dlg, "Edit_Main"), QString("王经理"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(f.data->Qry_Cust->currentRow(), 1);
    QCOMPARE(f.db().value("SELECT MainContact FROM Custom WHERE CustCode = 'KH0001'").toString(),
             QString("王经理"));
    // Esc after a change, 否: closed, nothing written.
    type(dlg, "Edit_Main", "赵经理");
    dlg.show();
    seams.answers << Seams::No;
    // No closes the dialog without writing the second contact.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM Custom WHERE MainContact = '赵经理'").toInt(), 0);
    // Three questions in all: two for the navigator clicks and one for Escape.
    QCOMPARE(seams.texts(), QStringList(3, QStringLiteral("数据已修改，是否保存？")));
}

void TestCustomerEditor::customCaptionsAndDropDowns()
{
    K7_EDITOR_FIXTURE(f);
    Database &db = f.db();
    // T_FieldShow supplies custom field captions; field2 keeps its default caption.
    db.exec(
        "UPDATE T_FieldShow SET Name = '合同号' WHERE TableName = 'Custom' AND Field = 'field1'");
    db.exec("INSERT INTO citytel (spro, scity) VALUES ('测试省', ' 甲市 ')");
    db.exec("INSERT INTO citytel (spro, scity) VALUES ('测试省', '乙市')");
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, false);
    QCOMPARE(dlg.findChild<QLabel *>("field1")->text(), QString("合同号"));
    QCOMPARE(dlg.findChild<QLabel *>("field2")->text(), QString("字符项2"));
    auto *types = dlg.findChild<QComboBox *>("Combo_CustType");
    QCOMPARE(types->itemText(0), QString("正式客户"));

    type(dlg, "Combo_Province", "测试");
    auto *city = dlg.findChild<QComboBox *>("Combo_city");
    city->setEditText("自填市");
    // After typing into the province box, opening the city popup lists both seeded cities,
    // trimmed. The typed city stays in place.
    city->showPopup();
    city->hidePopup();
    QCOMPARE(city->count(), 2);
    QCOMPARE(city->itemText(0), QString("甲市"));
    QCOMPARE(city->currentText(), QString("自填市"));
    // A typed value outside the list is saved as typed.
    dlg.findChild<QCheckBox *>("cb_Auto")->setChecked(false);
    type(dlg, "Edit_Code", "C1");
    type(dlg, "Edit_CustName", "甲");
    type(dlg, "Edit_tel", "1");
    type(dlg, "Combo_CustLevel", "特级");
    clickSave(dlg);
    QCOMPARE(db.value("SELECT CustLevel FROM Custom").toString(), QString("特级"));
    QCOMPARE(db.value("SELECT city FROM Custom").toString(), QString("自填市"));
    QCOMPARE(seams.texts(), QStringList());
    // The company box takes 200 characters, counted as the database counts them.
    QCOMPARE(TextLimit::limitOf(dlg.findChild<QLineEdit *>("Edit_CustName")), 200);
}

void TestCustomerEditor::doubleClicksOpenAddresses()
{
    K7_EDITOR_FIXTURE(f);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Add, false);
    dlg.show();
    type(dlg, "Edit_Url", " www.example.cn ");
    type(dlg, "Edit_Email", " a@example.cn ");
    // The web box opens its trimmed text as an address and the e-mail box a mailto link;
    // seams.opened records both instead of launching anything.
    QTest::mouseDClick(dlg.findChild<QLineEdit *>("Edit_Url"), Qt::LeftButton);
    QTest::mouseDClick(dlg.findChild<QLineEdit *>("Edit_Email"), Qt::LeftButton);
    QCOMPARE(seams.opened.size(), 2);
    QCOMPARE(seams.opened[0].host(), QString("www.example.cn"));
    QCOMPARE(seams.opened[1].toString(), QString("mailto:a@example.cn"));
}

void TestCustomerEditor::categoryPicker()
{
    K7_EDITOR_FIXTURE(f);
    f.db().exec("INSERT INTO Dict_Cust_Category (Code, Name) VALUES ('01', '华北')");
    addCustomer(f.db(), "KH0001", "甲", "1");
    f.db().exec("UPDATE Custom SET Category = '01'");
    openList(*f.data);
    FakeSeams seams;
    TFrm_AddCust dlg(*f.data, Mode::Edit, false);
    QCOMPARE(text(dlg, "Edit_Category"), QString("华北"));
    dlg.findChild<QToolButton *>("Btn_Category")->click();
    auto *picker = dlg.findChild<TFrm_Tree *>();
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QString("客户分类"));
    // Picking the root clears the category code and shows the root caption, so the save writes an
    // empty category.
    picker->tree()->setCurrentItem(picker->tree()->topLevelItem(0));
    picker->findChild<QToolButton *>("Btn_Select")->click();
    QCOMPARE(dlg.categoryCode(), QString());
    QCOMPARE(text(dlg, "Edit_Category"), QString("客户分类"));
    clickSave(dlg);
    QCOMPARE(f.db().value("SELECT Category FROM Custom").toString(), QString());
}

QTEST_MAIN(TestCustomerEditor)
#include "tst_customereditor.moc"
