/*
 * Runs each save the program makes against a fresh copy of the customer fixture database: once
 * cleanly, to count its statements and capture the expected rows, then once for every fault point,
 * which is each statement failing or losing the connection and the commit failing either way. A
 * Case pairs its setup, one save and the queries whose text snapshots stand for what the save
 * changes. Held entries tie in-memory record sets to their tables, so mismatch can compare memory
 * with what is stored. After each fault the snapshot must equal the before or the expected one,
 * the save's result must say which, and a save that failed and is repeated must reach the expected
 * state exactly. The import test applies the same check row by row, and s_pairs counts every fault
 * that fired.
 */
#include "activities/activityrules.h"
#include "activities/activitystore.h"
#include "billeditor/billstore.h"
#include "contacts/contactstore.h"
#include "customers/categorystore.h"
#include "customers/customerdeletion.h"
#include "customers/customerstore.h"
#include "dictionaries/dictionarykind.h"
#include "dictionaries/dictionaryrules.h"
#include "import/customerimport.h"
#include "maintenance/dataclearing.h"
#include "maintenance/settingsstore.h"
#include "model/database.h"
#include "model/recordset.h"
#include "operators/operatorstore.h"
#include "operators/rightstree.h"
#include "quotations/quotationstore.h"
#include "support/billrows.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Every write the program makes, with a fault at each of its statements (failing, or losing
// the connection) and at its commit: the database holds all of it or none, the report says
// which, memory matches the database, and one more save afterwards stores it exactly once.
namespace {

// The database of CustomerFixture, fresh for each fault point. On SQLite it is a copy of one
// provisioned file (provisioning each time would cost most of the run); on PostgreSQL a
// database copied from the provisioned template.
struct Fixture
{
    // Holds the SQLite copy and Config.ini, and is removed with the fixture, so each fault point
    // starts from an untouched file.
    QTemporaryDir dir;
    // Used only on PostgreSQL; data then points into this fixture's data module.
    std::unique_ptr<CustomerFixture> server;
    // The SQLite data module the fixture owns; data points either here or into server.
    std::unique_ptr<TFrm_Data> own;
    // Stays null when setup fails; K7_FAULT_FIXTURE checks it and then skips or fails with why.
    TFrm_Data *data = nullptr;
    QString why;
    // Set only from the PostgreSQL holder, so a failed SQLite setup is always reported as a
    // failure.
    bool skip = false;

    // After a save that reported failure, the message texts collected here are searched for
    // success wording.
    FakeSeams seams;
    // Bill detail rows built in prepare and saved in run; kept on the fixture so run sees the
    // prepared rows.
    std::unique_ptr<RecordSet> lines;
    std::unique_ptr<DataGrid> grid;
    // Id returned by Operators::add in the operator cases' prepare, then edited or removed by
    // their run.
    int operatorId = 0;
    // What the clearing screen offered in prepare, passed unchanged to run.
    QStringList actions;

    Fixture();
    Database &db() { return data->db(); }
    // Deletes the user's rights first, so a second call adds no duplicate rows, then stores codes
    // 1 through 47, each with Authority 1, before logging in, so the login reads that full set.
    void loginWith(const QString &name, int permit)
    {
        db().exec("DELETE FROM T_UserAuthority WHERE UserName = ?", {name});
        for (int pos = 1; pos <= 47; ++pos)
            db().exec("INSERT INTO T_UserAuthority (UserName, Code, Authority, Tag) "
                      "VALUES (?, ?, 1, 1)",
                      {name, QString::number(pos)});
        data->op().login(db(), name, permit);
    }
};

// A provisioned SQLite file with the customer fixture's rows, made once.
QString sqliteTemplate(QString *why)
{
    // Both statics last for the whole run; an empty path means the template is not made yet, so a
    // failed attempt is tried again on the next call.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    CustomerFixture f;
    // Without a data module the holder's reason is passed back, and the empty result makes the
    // Fixture give up.
    if (!f.data) {
        *why = f.holder.reason();
        return {};
    }
    const QString target = dir.filePath(QStringLiteral("template.db"));
    // VACUUM INTO writes a copy of the live database to the target file; the path is pasted into
    // the SQL between single quotes.
    if (!f.data->db().exec(QStringLiteral("VACUUM INTO '%1'").arg(target))) {
        *why = f.data->db().lastError();
        return {};
    }
    path = target;
    return path;
}

Fixture::Fixture()
{
    // On PostgreSQL each Fixture provisions its own CustomerFixture and takes its data module, its
    // reason and whether to skip from it.
    if (TestDatabase::wantsPostgres()) {
        server = std::make_unique<CustomerFixture>();
        data = server->data.get();
        why = server->holder.reason();
        skip = server->holder.skip();
        return;
    }
    // sqliteTemplate fills why when it fails; on any failure below, the constructor returns with
    // data still null.
    const QString from = sqliteTemplate(&why);
    DbParams params;
    params.database = dir.filePath(QStringLiteral("k7.db"));
    if (from.isEmpty() || !QFile::copy(from, params.database))
        return;
    std::unique_ptr<Database> db = Database::open(params, &why);
    if (!db)
        return;
    // Config.ini goes in the same temporary directory, so settings written during a case go away
    // with it.
    own = std::make_unique<TFrm_Data>(std::move(db),
                                      IniFile(dir.filePath(QStringLiteral("Config.ini"))));
    data = own.get();
}

// Declares a Fixture named f in the calling test and leaves the test when setup failed, with QSKIP
// when asked to skip and QFAIL otherwise; both return from the enclosing function.
#define K7_FAULT_FIXTURE(f)                                                                        \
    Fixture f;                                                                                     \
    if (!f.data) {                                                                                 \
        if (f.skip)                                                                                \
            QSKIP(qPrintable(f.why));                                                              \
        QFAIL(qPrintable(f.why));                                                                  \
    }

// What memory must agree with after a save: a set and the table behind it.
struct Held
{
    // The rows memory shows; their status decides whether each one is checked.
    RecordSet *set;
    QString table;
    // Column used to fetch each row on its own; a lookup that returns other than exactly one row
    // counts as a mismatch.
    QString key;
    // A query returning one count, compared with the number of rows the set shows as stored.
    QString scope; // counts the stored rows the set should show; empty: not checked
};

struct Case
{
    // Also used as the row name in the data table.
    const char *name;
    std::function<void(Fixture &)> prepare; // rows and sets, with no fault
    std::function<bool(Fixture &)> run;     // one save; true when it says it stored
    QStringList touched;                    // statements reading what the save changes
    // Left empty for saves that keep no set in memory; memoryMismatch then passes.
    std::function<QList<Held>(Fixture &)> held = {};
};

// Treats values as equal when QVariant equality holds, both are null, both convert to numbers that
// agree fuzzily, both are the same valid date-time, or their strings match.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a == b || (a.isNull() && b.isNull()))
        return true;
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return qFuzzyCompare(1 + x, 1 + y);
    if (a.toDateTime().isValid() && a.toDateTime() == b.toDateTime())
        return true;
    return a.toString() == b.toString();
}

// Empty when every row the set shows as stored is stored with those values, and it shows
// every stored row of its scope.
QString mismatch(const Held &h)
{
    Database &db = h.set->database();
    int stored = 0;
    for (int r = 0; r < h.set->rowCount(); ++r) {
        const auto status = h.set->rowStatus(r);
        // Inserted rows are not stored yet, so they are neither counted nor looked up.
        if (status == RecordSet::RowStatus::Inserted)
            continue;
        // Every row that is not Inserted counts toward the scope total, pending edits included.
        ++stored;
        if (status != RecordSet::RowStatus::Unchanged)
            continue; // a pending edit claims nothing
        const QVariant key = h.set->value(r, h.key);
        RecordSet fresh(db);
        // Fetches the row by key alone; no row, or more than one, means the set claims a row the
        // table does not hold that way.
        if (!fresh.open(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(h.table, h.key),
                        {key}) ||
            fresh.rowCount() != 1)
            return QStringLiteral("%1 row %2 (key %3) shows as stored but is not")
                .arg(h.table)
                .arg(r)
                .arg(key.toString());
        // Each field of the set is looked up by name in the fresh row; fields the table lacks
        // (index below zero) are skipped.
        for (int f = 0; f < h.set->fieldCount(); ++f) {
            // A column the save left empty holds the database's default.
            const int g = fresh.fieldIndex(h.set->fieldName(f));
            if (g >= 0 && !h.set->value(r, f).isNull() &&
                !sameValue(h.set->value(r, f), fresh.value(0, g)))
                return QStringLiteral("%1 row %2: %3 shows %4, stored %5")
                    .arg(h.table)
                    .arg(r)
                    .arg(h.set->fieldName(f), h.set->value(r, f).toString(),
                         fresh.value(0, g).toString());
        }
    }
    // For example, a set showing five stored customers against a COUNT of six gives "Custom: 5
    // stored rows shown, 6 stored".
    if (!h.scope.isEmpty()) {
        const int inDb = db.value(h.scope).toInt();
        if (inDb != stored)
            return QStringLiteral("%1: %2 stored rows shown, %3 stored")
                .arg(h.table)
                .arg(stored)
                .arg(inDb);
    }
    return {};
}

// Returns the first mismatch among the case's held sets; held is called each time, so it reads the
// current fixture's sets.
QString memoryMismatch(const Case &c, Fixture &f)
{
    if (!c.held)
        return {};
    for (const Held &h : c.held(f))
        if (const QString why = mismatch(h); !why.isEmpty())
            return why;
    return {};
}

// Renders every row as its cells joined by '|', with NULL as ∅ and "--" after each statement's
// rows, so two snapshots compare as plain string lists.
QStringList snapshot(Database &db, const QStringList &statements)
{
    QStringList out;
    for (const QString &sql : statements) {
        QSqlQuery q = db.query(sql);
        // A failed statement replaces the whole snapshot with one line carrying the error.
        if (!q.isActive())
            return {QStringLiteral("unreadable: ") + db.lastError()};
        const int n = q.record().count();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < n; ++i)
                cells << (q.isNull(i) ? QStringLiteral("∅") : q.value(i).toString());
            out << cells.join(u'|');
        }
        out << QStringLiteral("--");
    }
    return out;
}

// Company name the cases use for customer C01; the rename case writes it into C01's contacts and
// schedules first.
const QString kC01Company = QStringLiteral("北京华信国际贸易有限公司");

// Logs in as Admin with permit 0, then opens the customer table keyed on CustID and ordered by
// CustCode.
void openCustomers(Fixture &f)
{
    f.loginWith(QStringLiteral("Admin"), 0);
    f.data->Qry_Cust->openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"), {}, {},
                                QStringLiteral("CustCode"));
}

// Row index from locate; the delete case treats a negative result as not found.
int rowOf(RecordSet *set, const char *field, const QString &value)
{
    return set->locate(QString::fromLatin1(field), value);
}

// Counts the whole table, so the set must show every stored customer.
QList<Held> customers(Fixture &f)
{
    return {{f.data->Qry_Cust, "Custom", "CustID", "SELECT COUNT(*) FROM Custom"}};
}

QList<Held> c01Details(Fixture &f)
{
    // Only contacts carry a scope; schedules and quotations are compared row by row, with no
    // count.
    return {{f.data->Qry_Contact, "Contact", "ContactId",
             "SELECT COUNT(*) FROM Contact WHERE CustCode = 'C01'"},
            {f.data->Qry_Schedule, "T_Schedule", "ScheduleID", {}},
            {f.data->Qry_Daily, "T_bj", "ID", {}}};
}

QList<Case> cases()
{
    // Each query orders by fixed columns, so the snapshot order never depends on storage order.
    const QString cust = "SELECT CustCode, Company, tel FROM Custom ORDER BY CustCode";
    const QString contacts = "SELECT CustCode, ContactName, Company, Tel FROM Contact "
                             "ORDER BY CustCode, ContactName, Tel";
    const QString schedules = "SELECT CustCode, Subject, Company FROM T_Schedule "
                              "ORDER BY CustCode, Subject";
    const QString bills = "SELECT BillCode, CustCode, Note FROM T_sale ORDER BY BillCode";
    const QString billLines = "SELECT BillCode, chang, Number FROM T_SaleDetail "
                              "ORDER BY BillCode, chang";
    const QString quotes = "SELECT CustCode, billcode FROM T_bj ORDER BY CustCode, billcode";
    QList<Case> out;

    // Only Result::Saved counts as stored; the snapshot reads codes, names and phones of every
    // customer.
    out << Case{"customer add",
                openCustomers,
                [](Fixture &f) {
                    QString why;
                    return CustomerStore::insert(
                               *f.data->Qry_Cust,
                               {{"CustCode", "C09"}, {"Company", "新客户"}, {"F_User", "Admin"}},
                               &why) == CustomerStore::Result::Saved;
                },
                {cust},
                customers};

    // Gives C01's contacts and schedules the old name passed to update; their snapshots show
    // whatever the save changes there.
    out << Case{
        "customer edit, company renamed",
        [](Fixture &f) {
            f.db().exec("UPDATE Contact SET Company = ? WHERE CustCode = 'C01'", {kC01Company});
            f.db().exec("UPDATE T_Schedule SET Company = ? WHERE CustCode = 'C01'", {kC01Company});
            openCustomers(f);
        },
        [](Fixture &f) {
            RecordSet *list = f.data->Qry_Cust;
            // Makes C01 the current row before update is called.
            list->setCurrentRow(rowOf(list, "CustCode", "C01"));
            QString why;
            return CustomerStore::update(*list, {{"Company", "华信新名"}, {"tel", "01"}},
                                         kC01Company, "华信新名",
                                         &why) == CustomerStore::Result::Saved;
        },
        {cust, contacts, schedules},
        customers};

    // Reads every table holding customer codes, so a delete that removes dependent rows in part
    // shows in the snapshot.
    out << Case{"customer delete",
                openCustomers,
                [](Fixture &f) {
                    RecordSet *list = f.data->Qry_Cust;
                    const int row = rowOf(list, "CustCode", "C01");
                    return row >= 0 && CustomerDeletion::remove(*f.data, {row}).deleted == 1;
                },
                {cust, contacts, schedules, bills, billLines, quotes},
                customers};

    const QString categories = "SELECT Code, Name FROM Dict_Cust_Category ORDER BY Code";
    // Two stored rows, codes 01 and 0101, written without a fault; these cases hold no sets, so
    // only the table is checked.
    const auto categoryRows = [](Fixture &f) {
        f.db().exec("INSERT INTO Dict_Cust_Category (Code, Name, username) VALUES "
                    "('01', '华北', 'Admin'), ('0101', '北京', 'Admin')");
    };
    out << Case{
        "category add",
        categoryRows,
        [](Fixture &f) {
            return CategoryStore(f.db(), "Dict_Cust_Category").insert("02", "华东", "Admin");
        },
        {categories}};
    out << Case{
        "category rename",
        categoryRows,
        [](Fixture &f) { return CategoryStore(f.db(), "Dict_Cust_Category").rename("0101", "京"); },
        {categories}};
    out << Case{
        "category delete",
        categoryRows,
        [](Fixture &f) { return CategoryStore(f.db(), "Dict_Cust_Category").remove("0101"); },
        {categories}};

    // A C01 contact with the given name and a fixed phone, owned by Admin.
    const auto contactRow = [](const char *name) {
        ContactStore::Row row;
        row.typed = {{"ContactName", QString::fromUtf8(name)}, {"Tel", "021-8"}};
        row.custCode = "C01";
        row.custCompany = kC01Company;
        row.owner = "Admin";
        return row;
    };
    // true marks a new contact.
    out << Case{"recipient add",
                openCustomers,
                [contactRow](Fixture &f) {
                    QString why;
                    return ContactStore::save(*f.data->Qry_Contact, true, contactRow("孙八"), &why);
                },
                {contacts},
                c01Details};
    out << Case{"recipient edit",
                openCustomers,
                [contactRow](Fixture &f) {
                    QString why;
                    // The first contact becomes the one edited; false marks an edit.
                    f.data->Qry_Contact->first();
                    return ContactStore::save(*f.data->Qry_Contact, false, contactRow("改名"),
                                              &why);
                },
                {contacts},
                c01Details};

    out << Case{"activity add",
                openCustomers,
                [](Fixture &f) {
                    ActivityValues v;
                    v.subject = "回访";
                    v.company = kC01Company;
                    v.startDate = "2024-05-06";
                    QString why;
                    return ActivityStore::insert(*f.data->Qry_Schedule, "C01", v, "Admin", &why);
                },
                {schedules},
                c01Details};

    // true marks a new quotation, with bill code Q9.
    out << Case{"quotation add",
                openCustomers,
                [](Fixture &f) {
                    QString why;
                    return QuotationStore::save(*f.data->Qry_Daily, true, "C01", kC01Company,
                                                {{"billcode", "Q9"}}, QDate(2024, 5, 6), &why);
                },
                {quotes},
                c01Details};

    // Checks the prepared lines against T_SaleDetail and counts the lines of bill B9.
    const auto billLinesHeld = [](Fixture &f) {
        return QList<Held>{{f.lines.get(), "T_SaleDetail", "SaleDetailID",
                            "SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = 'B9'"}};
    };
    // Two unsaved lines are built in prepare, so run only saves them.
    out << Case{"bill add with two lines",
                [](Fixture &f) {
                    f.lines = std::make_unique<RecordSet>(f.db());
                    BillRows::prepareLines(*f.lines, 2);
                },
                [](Fixture &f) {
                    QString why;
                    return BillStore::insert(f.db(), BillRows::header("B9", "C01"), *f.lines,
                                             &why) == BillStore::Result::Saved;
                },
                {bills, billLines},
                billLinesHeld};
    // Stores B9 with one line without a fault, then changes that line's chang to 20 and appends a
    // second line (chang 30, Number 2), so run saves one changed and one new line.
    out << Case{"bill edit, a line added and one changed",
                [](Fixture &f) {
                    f.lines = std::make_unique<RecordSet>(f.db());
                    BillRows::prepareLines(*f.lines, 1);
                    QString why;
                    BillStore::insert(f.db(), BillRows::header("B9", "C01"), *f.lines, &why);
                    f.lines->first();
                    f.lines->setValue("chang", 20.0);
                    f.lines->post();
                    f.lines->append();
                    f.lines->setValue("chang", 30.0);
                    f.lines->setValue("Number", 2);
                    f.lines->post();
                },
                [](Fixture &f) {
                    QVariantList header = BillRows::header("B9", "C01");
                    // The Note cell is found by its position in headerColumns.
                    header[BillStore::headerColumns().indexOf("Note")] = "改过";
                    QString why;
                    // The current RowVersion is read just before update and passed to it.
                    const QVariant version =
                        f.db().value("SELECT RowVersion FROM T_sale WHERE BillCode = 'B9'");
                    return BillStore::update(f.db(), "B9", version, header, *f.lines, &why) ==
                           BillStore::Result::Saved;
                },
                {bills, billLines},
                billLinesHeld};
    // No setup: removes bill C01S from the fixture, and no set is held.
    out << Case{"bill delete",
                {},
                [](Fixture &f) { return BillStore::remove(f.db(), "C01S"); },
                {bills, billLines}};

    // The held entry checks Qry_Goods against Dict_Country, so the set ensureOpen opened there
    // must show that table.
    out << Case{
        "dictionary add (country)",
        [](Fixture &f) {
            const auto &kind = DictionaryKind::get(DictionaryKind::Countries);
            Dictionaries::ensureOpen(*f.data, kind);
        },
        [](Fixture &f) {
            return Dictionaries::saveRow(f.data->Qry_Goods, {"jm", "zw"}, {"ZZ", "某国"}, false);
        },
        {"SELECT jm, zw FROM Dict_Country ORDER BY jm, zw"},
        [](Fixture &f) {
            return QList<Held>{
                {f.data->Qry_Goods, "Dict_Country", "ID", "SELECT COUNT(*) FROM Dict_Country"}};
        }};

    const QString operators = "SELECT UserName, PartName, Remark FROM admin ORDER BY UserName";
    const QString rights = "SELECT UserName, Code, Authority FROM T_UserAuthority "
                           "ORDER BY UserName, Code";
    // Success is a positive id; the rights table is read as well.
    out << Case{"operator add",
                {},
                [](Fixture &f) {
                    QString why;
                    return Operators::add(
                               f.db(),
                               {"新人", "pw1", QString::fromUtf16(Operators::kPlainRole), "备注"},
                               &why) > 0;
                },
                {operators, rights}};
    // Stores the new id for run; it runs before any fault is armed.
    const auto addOperator = [](Fixture &f) {
        QString why;
        f.operatorId = Operators::add(
            f.db(), {"新人", "pw1", QString::fromUtf16(Operators::kPlainRole), "备注"}, &why);
    };
    // An empty password, the super role and three right codes with their levels.
    out << Case{"operator edit with rights",
                addOperator,
                [](Fixture &f) {
                    QString why;
                    return Operators::update(
                        f.db(), f.operatorId,
                        {"新人", "", QString::fromUtf16(Operators::kSuperRole), "改"},
                        {{"01", 2}, {"0101", 2}, {"02", 1}}, &why);
                },
                {operators, rights}};
    out << Case{"operator delete",
                addOperator,
                [](Fixture &f) {
                    QString why;
                    return Operators::remove(f.db(), f.operatorId, &why) ==
                           Operators::DeleteResult::Deleted;
                },
                {operators, rights}};

    const QString fieldShow = "SELECT TableName, Field, Name, ShowID, Width FROM T_FieldShow "
                              "ORDER BY TableName, Field";
    out << Case{"custom field names",
                {},
                [](Fixture &f) {
                    return SettingsStore::saveCustomFieldNames(
                        f.db(), {"甲", "乙", "丙", "丁", "戊", "己"});
                },
                {fieldShow}};
    out << Case{"program name",
                {},
                [](Fixture &f) { return SettingsStore::saveProgramName(f.db(), "新名字"); },
                {"SELECT SoftName FROM T_SoftInfo"}};
    out << Case{"company information",
                {},
                [](Fixture &f) {
                    return SettingsStore::saveCompanyInfo(
                        f.db(), {"公司", "注册名", "地址", "100000", "010-1", "010-2"});
                },
                {"SELECT company, regname, address, postcode, tel, fax FROM Info"}};
    // Gives each shown column a distinct width, 50 for the first, 51 for the second and so on, so
    // the saved layout differs from what is stored.
    out << Case{"grid layout",
                [](Fixture &f) {
                    openCustomers(f);
                    f.grid = std::make_unique<DataGrid>();
                    f.grid->setRecordSet(f.data->Qry_Cust);
                    BuildGridColumns(f.grid.get(), f.data->Qry_Cust, "Custom");
                    const QList<int> shown = f.grid->shownColumns();
                    for (int i = 0; i < shown.size(); ++i)
                        f.grid->setColumnWidth(shown[i], 50 + i);
                },
                [](Fixture &f) { return SaveGridLayout(f.grid.get(), "Custom", false); },
                {fieldShow}};

    // The screen reads what it offers when it opens.
    out << Case{"data clearing",
                [](Fixture &f) { f.actions = DataClearing::offeredActions(f.db()); },
                [](Fixture &f) { return DataClearing::run(f.db(), f.actions); },
                {cust, contacts, schedules, bills, billLines, quotes}};
    return out;
}

// Fault points that fired across both tests, printed in cleanupTestCase.
int s_pairs = 0;

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT
private slots:
    void everyFaultPoint_data();
    void everyFaultPoint();
    void importRowByRow();
    void cleanupTestCase();
};

// One row per case, named after it and holding its index; the test rebuilds the list and picks by
// index.
void TestSaveFaults::everyFaultPoint_data()
{
    QTest::addColumn<int>("index");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

void TestSaveFaults::everyFaultPoint()
{
    QFETCH(int, index);
    const Case c = cases().at(index);
    QStringList before, expected;
    int statements = 0;
    {
        K7_FAULT_FIXTURE(f);
        if (c.prepare)
            c.prepare(f);
        before = snapshot(f.db(), c.touched);
        f.db().armFault({});
        QVERIFY2(c.run(f), qPrintable(f.db().lastError()));
        statements = f.db().statementsSinceArmed();
        f.db().disarmFault();
        expected = snapshot(f.db(), c.touched);
        // A save that changes nothing the queries read could not tell a whole save from none.
        QVERIFY2(expected != before, "the save changes nothing the test reads");
        const QString why = memoryMismatch(c, f);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    // Fault fields are statement number, at commit and connection lost; a save of three statements
    // gives 3×2+2 = 8 points.
    QList<Database::Fault> points;
    for (int i = 1; i <= statements; ++i)
        points << Database::Fault{i, false, false} << Database::Fault{i, false, true};
    points << Database::Fault{0, true, false} << Database::Fault{0, true, true};
    for (const Database::Fault &fault : points) {
        const QString where =
            QStringLiteral("%1 at %2%3")
                .arg(QString::fromUtf8(c.name),
                     fault.atCommit ? QStringLiteral("commit")
                                    : QStringLiteral("statement %1").arg(fault.statement),
                     fault.loss ? QStringLiteral(" (connection lost)") : QString());
        // A fresh fixture for each point, so no earlier fault's state carries over.
        K7_FAULT_FIXTURE(f);
        if (c.prepare)
            c.prepare(f);
        f.db().armFault(fault);
        const bool reported = c.run(f);
        const bool fired = f.db().faultFired();
        f.db().disarmFault();
        if (!fired)
            continue; // a save without a transaction has no commit to fail
        ++s_pairs;
        const QStringList now = snapshot(f.db(), c.touched);
        // All or nothing: any other snapshot means a part of the save stayed.
        QVERIFY2(now == before || now == expected, qPrintable(where + ": stored in part"));
        // The result must be true exactly when everything is stored.
        QVERIFY2(reported == (now == expected),
                 qPrintable(where + (reported ? ": said stored, is not" : ": stored, said not")));
        QString why = memoryMismatch(c, f);
        QVERIFY2(why.isEmpty(), qPrintable(where + ": " + why));
        // After a reported failure, no message text may carry the success wording.
        for (const QString &text : f.seams.texts())
            QVERIFY2(reported || (!text.contains(QStringLiteral("成功")) &&
                                  !text.contains(QStringLiteral("已保存"))),
                     qPrintable(where + ": " + text));
        // A failed save runs again on the same fixture with the fault disarmed and must reach the
        // expected snapshot exactly, so a retry neither doubles rows nor misses any.
        if (reported)
            continue;
        QVERIFY2(c.run(f), qPrintable(where + ", again: " + f.db().lastError()));
        QVERIFY2(snapshot(f.db(), c.touched) == expected, qPrintable(where + ", again"));
        why = memoryMismatch(c, f);
        QVERIFY2(why.isEmpty(), qPrintable(where + ", again: " + why));
    }
}

// An import stores row by row: a fault costs the row it hits, which the outcome counts as
// failed; importing the sheet again stores the rest once.
void TestSaveFaults::importRowByRow()
{
    // Three rows with codes I1 to I3, mapped onto CustCode and Company.
    SheetData sheet;
    sheet.headers = {"客户编号", "公司名称"};
    sheet.rows = {{"I1", "导入一"}, {"I2", "导入二"}, {"I3", "导入三"}};
    const QList<CustomerImport::Mapping> mappings = {{"客户编号", "CustCode"},
                                                     {"公司名称", "Company"}};
    const QString imported = "SELECT COUNT(*) FROM Custom WHERE CustCode LIKE 'I%'";
    int statements = 0;
    {
        // A clean import in its own fixture counts the statements and must store all three rows.
        K7_FAULT_FIXTURE(f);
        f.db().armFault({});
        const auto out = CustomerImport::importRows(f.db(), sheet, mappings, "Admin");
        statements = f.db().statementsSinceArmed();
        f.db().disarmFault();
        QCOMPARE(out.succeeded, 3);
    }
    // Each statement is hit twice, once failing and once losing the connection.
    for (int i = 1; i <= statements; ++i) {
        for (bool loss : {false, true}) {
            const QString where = QStringLiteral("import, statement %1%2")
                                      .arg(i)
                                      .arg(loss ? " (connection lost)" : "");
            K7_FAULT_FIXTURE(f);
            f.db().armFault({i, false, loss});
            const auto out = CustomerImport::importRows(f.db(), sheet, mappings, "Admin");
            const bool fired = f.db().faultFired();
            f.db().disarmFault();
            if (!fired)
                continue;
            ++s_pairs;
            // The database must hold exactly as many imported rows as the outcome says succeeded.
            QVERIFY2(f.db().value(imported).toInt() == out.succeeded, qPrintable(where));
            // Every row is accounted for; when error is set, each row not yet stored counts as
            // well: with one stored and an error, 1 + failed + 2 must be 3, so failed is 0.
            QVERIFY2(out.succeeded + out.failed + (out.error.isEmpty() ? 0 : 3 - out.succeeded) ==
                         3,
                     qPrintable(where));
            // The second import on the same fixture must bring the count to exactly 3, so rows
            // stored the first time are not added again.
            CustomerImport::importRows(f.db(), sheet, mappings, "Admin");
            QVERIFY2(f.db().value(imported).toInt() == 3, qPrintable(where + ", again"));
        }
    }
}

void TestSaveFaults::cleanupTestCase()
{
    qInfo("fault points run: %d (operation, statement or commit, failing or connection lost)",
          s_pairs);
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
