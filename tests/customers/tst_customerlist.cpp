/*
 * Exercises the customer list end to end against a fixture database. Filters built by CustomerList
 * (all, by category, quick search) or by CustomerSearch are scoped to the logged-in operator and
 * loaded into the form data's Qry_Cust record set. Each case then compares the sorted customer
 * codes that came back. Every test builds its own fixture and logs in with a name, a permit value
 * and a list of right numbers before loading, because scoping reads the operator. The search
 * dialog and cascade deletion run through FakeSeams, which records the last message shown and
 * hands out queued answers in place of real prompts.
 */
#include "customers/customerdeletion.h"
#include "customers/customerlist.h"
#include "customers/customersearch.h"
#include "customers/searchdialog.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "model/textlimit.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/writeblock.h"
#include "widgets/tickdateedit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each private slot is one Qt Test case; a slot ending in _data supplies rows that the slot of the
// same name without the suffix runs once per row.
class TestCustomerList : public QObject
{
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void quickSearchColumnComesFromSettings();
    void quickSearchCutsTheKeyAsTheNameWasCut();
    void search_data();
    void search();
    void searchWithoutCriteria();
    void searchDialogOwnerBox_data();
    void searchDialogOwnerBox();
    void clearKeepsOwnerAndDates();
    void categoryBoxTellsCancelFromRoot();
    void deleteCascade_data();
    void deleteCascade();
    void failedCascadeRollsBackAndGoesOn();
    void columnValuesFollowTheList();

private:
    static QStringList codes(TFrm_Data &data);
};

// Reads CustCode from every loaded row and sorts the result, so comparisons ignore the order the
// query returned; rows C02, C01 give {"C01","C02"}.
QStringList TestCustomerList::codes(TFrm_Data &data)
{
    QStringList out;
    const QVector<QVariant> v = data.Qry_Cust->columnValues("CustCode");
    for (const QVariant &c : v)
        out << c.toString();
    out.sort();
    return out;
}

// kind picks the filter builder, arg1 is the category code or quick-search column, arg2 the
// quick-search key, seeAll logs in with right 41, and expected holds the sorted codes that must
// load.
void TestCustomerList::filters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("arg1");
    QTest::addColumn<QString>("arg2");
    QTest::addColumn<bool>("seeAll");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all, right 41") << "all"
                                   << ""
                                   << "" << true << QStringList{"C01", "C02", "C03", "C04"};
    QTest::newRow("all, own only") << "all"
                                   << ""
                                   << "" << false << QStringList{"C01", "C02"};
    QTest::newRow("category 0102 and below") << "category"
                                             << "0102"
                                             << "" << true << QStringList{"C01", "C02"};
    QTest::newRow("category 01 own") << "category"
                                     << "01"
                                     << "" << false << QStringList{"C01", "C02"};
    // These three rows check that %, _ and an apostrophe in the key are matched as plain
    // characters, so only C02 is found and the key neither widens the match nor breaks the
    // statement.
    QTest::newRow("percent literal") << "quick"
                                     << "Company"
                                     << "100%" << true << QStringList{"C02"};
    QTest::newRow("underscore literal") << "quick"
                                        << "Company"
                                        << "%_" << true << QStringList{"C02"};
    QTest::newRow("apostrophe") << "quick"
                                << "Company"
                                << "O'Neil" << true << QStringList{"C02"};
    QTest::newRow("pinyin initials") << "quick"
                                     << "Company"
                                     << "BJ" << true << QStringList{"C01"};
    // An empty key on city is expected to match every row whose city is not null, which leaves C04
    // out, rather than matching nothing.
    QTest::newRow("empty key: not null") << "quick"
                                         << "city"
                                         << "" << true << QStringList{"C01", "C02", "C03"};
    QTest::newRow("date column") << "quick"
                                 << "AddDate"
                                 << "2026-12-02" << true << QStringList{"C02"};
    // A month-day with a time must still find C03 alone, beside the full date in the row above
    // that finds only C02.
    QTest::newRow("date and time") << "quick"
                                   << "AddDate"
                                   << "12-03 00:00" << true << QStringList{"C03"};
    // CustID is a number column; the key "4" must load C04 and nothing else.
    QTest::newRow("number column") << "quick"
                                   << "CustID"
                                   << "4" << true << QStringList{"C04"};
    // Without right 41 the quick search is still cut down to the operator's own customers, here
    // C01 and C02.
    QTest::newRow("quick, own only") << "quick"
                                     << "Company"
                                     << "贸易" << false << QStringList{"C01", "C02"};
}

// Builds the filter named by kind, scopes it with 41 as the see-all right, loads it and compares
// codes; a failed load reports the record set's last error as the failure text.
void TestCustomerList::filters()
{
    QFETCH(QString, kind);
    QFETCH(QString, arg1);
    QFETCH(QString, arg2);
    QFETCH(bool, seeAll);
    QFETCH(QStringList, expected);
    K7_CUSTOMER_FIXTURE(f);
    // seeAll decides whether the login carries right 41; the middle argument 1 is the permit value
    // that the deletion tests vary.
    f.loginWith("张三", 1, seeAll ? QList<int>{41} : QList<int>{});
    Database &db = f.data->db();
    CustomerFilter filter = kind == "all"        ? CustomerList::all()
                            : kind == "category" ? CustomerList::inCategory(db, arg1)
                                                 : CustomerList::quickSearch(db, arg1, arg2);
    QVERIFY2(CustomerList::load(*f.data, filter.scopedTo(db, f.data->op(), 41)),
             qPrintable(f.data->Qry_Cust->lastError()));
    QCOMPARE(codes(*f.data), expected);
}

// The quick-search column is looked up by caption in T_FieldShow; after that row's Field is
// rewritten to text that names no column, the lookup must return an empty string, just as it does
// for an unknown caption.
void TestCustomerList::quickSearchColumnComesFromSettings()
{
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    QCOMPARE(CustomerList::columnForCaption(db, "客户名称").toLower(), QString("company"));
    QVERIFY(CustomerList::searchCaptions(db).contains("客户名称"));
    // A settings row naming something that is no column never reaches a statement.
    db.exec("UPDATE T_FieldShow SET Field = 'x; DROP TABLE Custom' WHERE Name = ? AND "
            "lower(TableName) = 'custom'",
            {"客户名称"});
    QCOMPARE(CustomerList::columnForCaption(db, "客户名称"), QString());
    QCOMPARE(CustomerList::columnForCaption(db, "没有这个"), QString());
}

// The editor cut a long name at the column's limit in whole characters, an emoji kept whole;
// the operator types the same long name as the key.
void TestCustomerList::quickSearchCutsTheKeyAsTheNameWasCut()
{
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("张三", 1, {41});
    Database &db = f.data->db();
    // typed holds limit - 1 wide characters followed by an emoji and five more characters, so it
    // runs past the column's limit.
    const int limit = Schema::maxLength("Custom", "Company");
    const QString typed = QString(limit - 1, QChar(u'长')) + QString::fromUtf8("😀多出来的字");
    // TextLimit::cut keeps limit characters as TextLimit::count counts them; quickSearch must cut
    // the typed key the same way, or the long key would never equal the stored name.
    const QString stored = TextLimit::cut(typed, limit);
    QCOMPARE(TextLimit::count(stored), limit);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES ('C09', ?, ?)",
                           {stored, "张三"}));
    const CustomerFilter filter = CustomerList::quickSearch(db, "Company", typed);
    QVERIFY2(CustomerList::load(*f.data, filter.scopedTo(db, f.data->op(), 41)),
             qPrintable(f.data->Qry_Cust->lastError()));
    QCOMPARE(codes(*f.data), QStringList{"C09"});
}

// Each row gives a label naming the criteria to set, the rights to log in with, and the sorted
// codes expected.
void TestCustomerList::search_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("expected");
    // Right 45 with category 01, a city and his own name as owner.
    QTest::newRow("example") << "cat01+city+owner" << QList<int>{45} << QStringList{"C01"};
    QTest::newRow("without 45 only own") << "cat01" << QList<int>{} << QStringList{"C01", "C02"};
    QTest::newRow("dates same day inclusive")
        << "dec2..dec2" << QList<int>{45} << QStringList{"C02"};
    QTest::newRow("dates range") << "dec1..dec3" << QList<int>{45}
                                 << QStringList{"C01", "C02", "C03"};
    QTest::newRow("literal percent") << "company 100%" << QList<int>{45} << QStringList{"C02"};
}

// Turns the label into CustomerSearch fields; labels are matched by prefix, substring or exact
// text, so "cat01+city+owner" sets category, city and owner together.
void TestCustomerList::search()
{
    QFETCH(QString, what);
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, expected);
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("张三", 1, rights);
    CustomerSearch s;
    if (what.startsWith("cat01"))
        s.category = "01";
    if (what.contains("city"))
        s.city = "北京";
    if (what.contains("owner"))
        s.owner = "张三";
    if (what == "dec2..dec2")
        s.addedFrom = s.addedTo = QDate(2026, 12, 2);
    if (what == "dec1..dec3") {
        s.addedFrom = QDate(2026, 12, 1);
        s.addedTo = QDate(2026, 12, 3);
    }
    if (what == "company 100%")
        s.company = "100%";
    CustomerFilter filter;
    // toFilter writes through the pointer and reports success; it also takes the operator, and
    // load gets the filter without scopedTo, yet the row without right 45 still loads only own
    // customers.
    QVERIFY(s.toFilter(f.data->db(), f.data->op(), &filter));
    QVERIFY2(CustomerList::load(*f.data, filter), qPrintable(f.data->Qry_Cust->lastError()));
    QCOMPARE(codes(*f.data), expected);
}

// With the owner box emptied by hand there is nothing to search on: search must fail, show the
// no-criteria message and leave the loaded rows alone.
void TestCustomerList::searchWithoutCriteria()
{
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("张三", 1, {8, 45});
    FakeSeams seams;
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    TFrm_S_Cust dlg(*f.data);
    dlg.show();
    dlg.findChild<QComboBox *>("Combo_User")->setEditText("");
    QVERIFY(!dlg.search());
    QCOMPARE(seams.lastText(), QString("没有查询项目!"));
    QCOMPARE(f.data->Qry_Cust->rowCount(), 4); // the list is not touched
}

// Only right 8 decides whether the owner box can be edited; right 45 makes no difference to it.
void TestCustomerList::searchDialogOwnerBox_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("ownerEditable");
    QTest::newRow("right 8") << QList<int>{8, 45} << true;
    QTest::newRow("no right 8, with 45") << QList<int>{45} << false;
    QTest::newRow("no right 8, no 45") << QList<int>{} << false;
}

void TestCustomerList::searchDialogOwnerBox()
{
    QFETCH(QList<int>, rights);
    QFETCH(bool, ownerEditable);
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("李四", 1, rights);
    FakeSeams seams;
    TFrm_S_Cust dlg(*f.data);
    QSignalSpy searched(&dlg, &TFrm_S_Cust::searched);
    // search works on a dialog that was never shown and emits searched once with the count
    // message; with any of the three rights sets the login 李四 is expected to get C03 and C04.
    QVERIFY(dlg.search()); // at once, without showing
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->isEnabled(), ownerEditable);
    QCOMPARE(codes(*f.data), QStringList({"C03", "C04"}));
    QCOMPARE(searched.count(), 1);
    QCOMPARE(searched.first().first().toString(), QString("当前共有 2 条客户记录"));
}

// Btn_Clear must empty the text criteria but leave Combo_User on the operator's name and the
// from-date still ticked.
void TestCustomerList::clearKeepsOwnerAndDates()
{
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("张三", 1, {8});
    FakeSeams seams;
    TFrm_S_Cust dlg(*f.data);
    dlg.show();
    dlg.findChild<QLineEdit *>("Edit_custname")->setText("北京");
    dlg.findChild<QComboBox *>("Combo_country")->setEditText("中国");
    auto *from = dlg.findChild<TickDateEdit *>("DateTimePicker1");
    from->setChecked(true);
    dlg.findChild<QPushButton *>("Btn_Clear")->click();
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_custname")->text(), QString());
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_country")->currentText(), QString());
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->currentText(), QString("张三"));
    QVERIFY(from->isChecked());
}

// Cancel keeps the chosen category; the root (every category) empties the box.
void TestCustomerList::categoryBoxTellsCancelFromRoot()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_S_Cust dlg(*f.data);
    // setCategoryPicker puts a function in place of the lookup dialog; its optional answer tells
    // cancel (nullopt) from a choice, and any value it returns, even an empty one, is written into
    // Edit_cate.
    std::optional<QString> answer = QString("01");
    dlg.setCategoryPicker([&answer](QWidget *) { return answer; });
    auto *box = dlg.findChild<QLineEdit *>("Edit_cate");
    auto *lookup = dlg.findChild<QPushButton *>("Btn_Lookup");
    lookup->click();
    QCOMPARE(box->text(), QString("01"));
    answer = std::nullopt;
    lookup->click();
    QCOMPARE(box->text(), QString("01"));
    answer = QString();
    lookup->click();
    QCOMPARE(box->text(), QString());
}

// permit is the login's permit value, answer the queued reply to the confirmation, left the codes
// that must remain in Custom and in the list, and lastMessage the last text shown.
void TestCustomerList::deleteCascade_data()
{
    QTest::addColumn<int>("permit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("lastMessage");
    QTest::newRow("administrator deletes both")
        << 0 << int(Seams::Yes) << QStringList{"C04"}
        << "确定要删除客户记录吗,客户的相关记录也就被删除！";
    // Answering No deletes nothing, yet the confirmation is still the last message shown.
    QTest::newRow("answer no") << 0 << int(Seams::No) << QStringList{"C01", "C03", "C04"}
                               << "确定要删除客户记录吗,客户的相关记录也就被删除！";
    // With permit 1 only the operator's own C01 goes; C03 stays and is named in the message by its
    // company.
    QTest::newRow("ordinary keeps others'")
        << 1 << int(Seams::Yes) << QStringList{"C03", "C04"}
        << "以下客户不是你的客户，你没有权限删除，未删除：\n厦门远洋物流";
}

void TestCustomerList::deleteCascade()
{
    QFETCH(int, permit);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, lastMessage);
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    // With C02 gone from Custom the list holds C01, C03 and C04, matching the left lists; C02's
    // sale detail row stays behind as the control checked at the end.
    db.exec("DELETE FROM Custom WHERE CustCode = 'C02'");
    f.loginWith("张三", permit, {41});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    FakeSeams seams;
    // The queued answer is taken by the confirmation that DelCust asks before deleting.
    seams.answers << answer;
    // locate gives row indices in Qry_Cust; DelCust takes the form data, a parent widget (null
    // here) and the selected row indices.
    const int c01 = f.data->Qry_Cust->locate("CustCode", "C01");
    const int c03 = f.data->Qry_Cust->locate("CustCode", "C03");
    CustomerDeletion::DelCust(*f.data, nullptr, {c01, c03});
    QCOMPARE(seams.lastText(), lastMessage);
    QStringList stored;
    for (const QVariantList &r : db.rows("SELECT CustCode FROM Custom ORDER BY CustCode"))
        stored << r.value(0).toString();
    QCOMPARE(stored, left);
    QCOMPARE(codes(*f.data), left);
    // Adds up C01's rows in the five child tables, finding sale details through bill code C01S;
    // the fixture gives 5 in total while C01 survives and 0 after its cascade ran.
    const int c01Children = db.value("SELECT (SELECT count(*) FROM Contact WHERE CustCode = "
                                     "'C01') + (SELECT count(*) FROM T_Schedule WHERE CustCode "
                                     "= 'C01') + (SELECT count(*) FROM T_bj WHERE CustCode = "
                                     "'C01') + (SELECT count(*) FROM T_sale WHERE CustCode = "
                                     "'C01') + (SELECT count(*) FROM T_SaleDetail WHERE "
                                     "BillCode = 'C01S')")
                                .toInt();
    QCOMPARE(c01Children, left.contains("C01") ? 5 : 0);
    // Another customer's rows are never touched.
    QCOMPARE(db.value("SELECT count(*) FROM T_SaleDetail WHERE BillCode = 'C02S'").toInt(), 1);
}

// C01's quotation cannot be deleted: everything of C01 stays, and C03 after it is deleted.
void TestCustomerList::failedCascadeRollsBackAndGoesOn()
{
    // T_bj deletes are blocked so C01's cascade fails; what was removed of C01 must be rolled
    // back, the failure message shown, and the loop must still go on to delete C03.
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    db.exec("DELETE FROM Custom WHERE CustCode = 'C02'");
    f.loginWith("张三", 0, {41});
    CustomerFilter all = CustomerList::all();
    all.orderBy = "CustCode DESC"; // C01 is the last row, so it is tried first
    QVERIFY(CustomerList::load(*f.data, all));
    QVERIFY(blockWrites(db, "T_bj", "DELETE"));
    FakeSeams seams;
    const int c01 = f.data->Qry_Cust->locate("CustCode", "C01");
    const int c03 = f.data->Qry_Cust->locate("CustCode", "C03");
    // Confirms that the descending order really put C01 after C03 before anything is deleted.
    QVERIFY(c01 > c03);
    CustomerDeletion::DelCust(*f.data, nullptr, {c01, c03});
    QCOMPARE(seams.lastText(), QString("删除记录失败!"));
    // Only C03 leaves the list; C01 stays loaded beside C04.
    QCOMPARE(codes(*f.data), QStringList({"C01", "C04"}));
    QCOMPARE(db.value("SELECT count(*) FROM Custom WHERE CustCode = 'C03'").toInt(), 0);
    // The same count as in deleteCascade but with the Custom row in place of the blocked T_bj, so
    // all five rows of C01 must still be there.
    const int c01Rows = db.value("SELECT (SELECT count(*) FROM Custom WHERE CustCode = 'C01') + "
                                 "(SELECT count(*) FROM Contact WHERE CustCode = 'C01') + "
                                 "(SELECT count(*) FROM T_Schedule WHERE CustCode = 'C01') + "
                                 "(SELECT count(*) FROM T_sale WHERE CustCode = 'C01') + "
                                 "(SELECT count(*) FROM T_SaleDetail WHERE BillCode = 'C01S')")
                            .toInt();
    QCOMPARE(c01Rows, 5);
}

// After the list is sorted by Company, columnValues must return email in the new row order, index
// for index with value(i, "email").
void TestCustomerList::columnValuesFollowTheList()
{
    K7_CUSTOMER_FIXTURE(f);
    f.loginWith("Admin", 0, {41});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    RecordSet *list = f.data->Qry_Cust;
    QVERIFY(list->sort({{"Company", true}}));
    const QVector<QVariant> emails = list->columnValues("email");
    QCOMPARE(emails.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(emails[i].toString(), list->value(i, "email").toString());
}

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCustomerList)
#include "tst_customerlist.moc"
