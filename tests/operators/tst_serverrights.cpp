// The operators' rights as the database server enforces them: each operator connects as his
// own role and gets, in plain SQL, only what his rights give him.
#include "model/changelog.h"
#include "model/serverrights.h"
#include "operators/operatorstore.h"
#include "operators/rightstree.h"
#include "support/rightsserver.h"
#include "support/testdatabase.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// The two ordinary operators, who each own one customer's rows in addOffice().
const QString kZhang = QStringLiteral("张三");
const QString kLi = QStringLiteral("李四");
// An operator of the older database, before it had roles.
const QString kOld = QStringLiteral("老王 \"O'Neil\"");

// The fixture's rows: each of the two ordinary operators has one customer with a contact, an
// activity, a quotation and a bill of two lines.
void addOffice(Database &db)
{
    // The rows for C1 belong to 张三 and those for C2 to 李四, through F_User. The statements' results
    // are not checked here.
    for (const auto &[who, code] :
         {std::pair{kZhang, QStringLiteral("C1")}, std::pair{kLi, QStringLiteral("C2")}}) {
        db.exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES (?, ?, ?)",
                {code, code + QStringLiteral(" 公司"), who});
        db.exec("INSERT INTO Contact (CustCode, ContactName, F_User) VALUES (?, 'x', ?)",
                {code, who});
        db.exec("INSERT INTO T_Schedule (CustCode, AwokeDate, F_User) VALUES (?, "
                "'2026-01-05', ?)",
                {code, who});
        db.exec("INSERT INTO T_bj (CustCode, billcode, F_User) VALUES (?, ?, ?)",
                {code, code + QStringLiteral("-Q"), who});
        db.exec("INSERT INTO T_sale (CustCode, BillCode, F_User) VALUES (?, ?, ?)",
                {code, code + QStringLiteral("-B"), who});
        // Bill lines carry only BillCode. The read tests show each operator seeing just the two
        // lines of his own bill.
        for (int i = 0; i < 2; ++i)
            db.exec("INSERT INTO T_SaleDetail (BillCode) VALUES (?)",
                    {code + QStringLiteral("-B")});
    }
}

// Returns -1 when the query gives no value, so a refused SELECT can be told apart from a count of
// 0.
int count(Database &db, const QString &sql)
{
    const QVariant v = db.value(sql);
    return v.isValid() ? v.toInt() : -1;
}

// Sets the operator's right at `position` (his rows in UserAuthorityID order).
bool setRight(Database &db, const QString &name, int position, bool on)
{
    // position is 1-based: 41 becomes OFFSET 40, which is the 41st of the operator's rows ordered
    // by UserAuthorityID.
    return db.exec("UPDATE T_UserAuthority SET Authority = ? WHERE UserAuthorityID = (SELECT "
                   "UserAuthorityID FROM T_UserAuthority WHERE UserName = ? ORDER BY "
                   "UserAuthorityID OFFSET ? LIMIT 1)",
                   {on ? 1 : 0, name, position - 1});
}

} // namespace

// All slots share one server and its rows, and Qt runs them in declaration order. Slots that add
// or clear rows put them back so later slots still see addOffice()'s office.
class TestServerRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void upgradeMadeRolesForExistingOperators();
    void installAgainChangesNothing();
    void loginRoleReadsNamesOnly_data();
    void loginRoleReadsNamesOnly();
    void firstPasswordOnlyOnce();
    void ordinaryOperatorReadsOwnRows_data();
    void ordinaryOperatorReadsOwnRows();
    void ordinaryOperatorIsRefused_data();
    void ordinaryOperatorIsRefused();
    void ordinaryOperatorLeavesOthersRowsAlone_data();
    void ordinaryOperatorLeavesOthersRowsAlone();
    void ordinaryOperatorWritesHisOwnRows();
    void rightsCountFromTheNextLogin();
    void administratorManagesOperators();
    void administratorClearsData();
    void ownPasswordChange();
    void historyIsEveryonesToWriteAndTheAdministratorsToClear();
    void cleanupTestCase();

private:
    // Opens a connection as the named operator's own role. It returns null, with a warning, when
    // the server refuses the login.
    std::unique_ptr<Database> as(const QString &name, const QString &password);

    // The test server: it holds the owner connection, the role name prefix and the fixed
    // login-role password.
    std::unique_ptr<RightsServer> m_server;
    // The administrator's connection, opened in initTestCase() once Admin has a password.
    std::unique_ptr<Database> m_admin;
};

std::unique_ptr<Database> TestServerRights::as(const QString &name, const QString &password)
{
    QString error;
    auto db = m_server->connect(name, password, &error);
    // Several tests expect a refused login, so failure is only logged here and each caller decides
    // what it means.
    if (!db)
        qWarning("%s cannot log in: %s", qPrintable(name), qPrintable(error));
    return db;
}

void TestServerRights::initTestCase()
{
    // The database as the previous version left it: tables, the seed Admin and one more
    // operator, no roles.
    m_server = std::make_unique<RightsServer>([](Database &db) {
        // kOld is stored with an empty password and the plain role, like an operator that predates
        // the roles.
        db.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) VALUES (?, '', "
                "1, ?, 1)",
                {kOld, QString::fromUtf16(Operators::kPlainRole)});
    });
    // A non-empty reason means no usable server: the test case is skipped when skip() says so and
    // fails otherwise.
    if (!m_server->reason().isEmpty()) {
        if (m_server->skip())
            QSKIP(qPrintable(m_server->reason()));
        QFAIL(qPrintable(m_server->reason()));
    }
    // Only the login role can set a first password, and Admin has none yet. That is why this step
    // must come before m_admin is opened.
    auto login = as(ServerRights::kLoginRole, RightsServer::kLoginPassword);
    QVERIFY(login);
    QString error;
    QVERIFY2(ServerRights::setFirstPassword(*login, "Admin", "admin-pw", &error),
             qPrintable(error));
    m_admin = as("Admin", "admin-pw");
    QVERIFY(m_admin);
    // The administrator adds the operators through the operator screens' own rules.
    for (const QString &name : {kZhang, kLi}) {
        // The two operators are added with passwords "<name>-pw", so unlike kOld they never appear
        // as pending.
        const OperatorInput in{name, name + QStringLiteral("-pw"),
                               QString::fromUtf16(Operators::kPlainRole), QString()};
        QVERIFY2(Operators::add(*m_admin, in, &error) > 0, qPrintable(error));
    }
    // The office rows are written through the owner connection, not through an operator's role.
    addOffice(m_server->owner());
}

void TestServerRights::cleanupTestCase()
{
    // Closes the administrator's connection before the server it belongs to is destroyed.
    m_admin.reset();
    m_server.reset();
}

void TestServerRights::upgradeMadeRolesForExistingOperators()
{
    Database &owner = m_server->owner();
    // Roles on the server are the operator names with the server's prefix in front, and the group
    // follows the same rule.
    const QString group = m_server->prefix() + ServerRights::kOperatorGroup;
    for (const QString &name : {QStringLiteral("Admin"), kOld}) {
        const QString role = m_server->prefix() + name;
        QVERIFY2(owner.value("SELECT rolcanlogin FROM pg_roles WHERE rolname = ?", {role}).toBool(),
                 qPrintable(role));
        QVERIFY(owner.value("SELECT pg_has_role(?, ?, 'MEMBER')", {role, group}).toBool());
    }
    // He has no password yet: the login list asks him for one.
    auto login = as(ServerRights::kLoginRole, RightsServer::kLoginPassword);
    QVERIFY(login);
    QString error;
    const auto names = ServerRights::loginNames(*login, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList pending;
    for (const auto &n : names)
        if (n.needsPassword)
            pending << n.name;
    // Admin received a password in initTestCase(), so kOld is the only operator still waiting for
    // one.
    QCOMPARE(pending, QStringList{kOld});
    // The names are lowercase because pg_class stores unquoted identifiers folded to lowercase.
    for (const char *table : {"custom", "contact", "t_schedule", "t_bj", "t_sale", "t_saledetail",
                              "admin", "t_userauthority"}) {
        QVERIFY2(owner
                     .value("SELECT relrowsecurity FROM pg_class WHERE relname = ?",
                            {QString::fromLatin1(table)})
                     .toBool(),
                 table);
        // Each protected table must have row-level security turned on and exactly four policies.
        QCOMPARE(count(owner, QStringLiteral("SELECT count(*) FROM pg_policies WHERE tablename = "
                                             "'%1'")
                                  .arg(QLatin1String(table))),
                 4);
    }
    // The policies read the rights through functions that run as the owner.
    QCOMPARE(count(owner, "SELECT count(*) FROM pg_proc WHERE prosecdef AND proname IN "
                          "('k7_operator_name', 'k7_right', 'k7_permit') AND proconfig::text "
                          "LIKE '%search_path%'"),
             3);
}

void TestServerRights::installAgainChangesNothing()
{
    Database &owner = m_server->owner();
    // Installing a second time must add no role, keep kOld's single pending-password entry and
    // keep existing passwords working.
    const int roles = count(owner, "SELECT count(*) FROM pg_roles");
    QString error;
    QVERIFY2(ServerRights::install(owner, &error), qPrintable(error));
    QCOMPARE(count(owner, "SELECT count(*) FROM pg_roles"), roles);
    QCOMPARE(count(owner, "SELECT count(*) FROM k7_pending_password"), 1);
    QVERIFY(as(kZhang, kZhang + "-pw"));
}

void TestServerRights::loginRoleReadsNamesOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("operators") << "SELECT UserName FROM admin";
    QTest::newRow("hashes") << "SELECT Password FROM admin";
    QTest::newRow("customers") << "SELECT * FROM Custom";
    QTest::newRow("bills") << "SELECT * FROM S_SaleDetail";
    QTest::newRow("rights") << "SELECT * FROM T_UserAuthority";
    // The login role is refused every statement here, including the rights functions and creating
    // a table. It may only list names.
    QTest::newRow("a right") << "SELECT k7_right(41)";
    QTest::newRow("a role") << "SELECT k7_manage_role('create', 'x', NULL)";
    QTest::newRow("a table") << "CREATE TABLE mine (a int)";
}

void TestServerRights::loginRoleReadsNamesOnly()
{
    QFETCH(QString, sql);
    auto login = as(ServerRights::kLoginRole, RightsServer::kLoginPassword);
    QVERIFY(login);
    QString error;
    QStringList names;
    for (const auto &n : ServerRights::loginNames(*login, &error))
        names << n.name;
    // 王五 is not listed because he is only added later, in administratorManagesOperators().
    QCOMPARE(names, (QStringList{"Admin", kOld, kZhang, kLi}));
    QVERIFY2(!login->exec(sql), qPrintable(sql));
}

void TestServerRights::firstPasswordOnlyOnce()
{
    // Somebody who knows the login role cannot take over an operator who has a password.
    auto login = as(ServerRights::kLoginRole, RightsServer::kLoginPassword);
    QVERIFY(login);
    QString error;
    // 张三 already has a password, so a first password cannot be set for him again and "stolen" does
    // not log in.
    QVERIFY(!ServerRights::setFirstPassword(*login, kZhang, "stolen", &error));
    QVERIFY(!as(kZhang, "stolen"));
    // An empty first password is refused even though kOld is still pending.
    QVERIFY(!ServerRights::setFirstPassword(*login, kOld, "", &error));
    // Calling the function in plain SQL as the login role gives no value either, so the check is
    // not only in the client code.
    QVERIFY(!login->value("SELECT k7_first_password(?, 'plain text')", {kOld}).isValid());
}

void TestServerRights::ordinaryOperatorReadsOwnRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("customers") << "SELECT count(*) FROM Custom" << 1;
    // C2 belongs to 李四. Row security hides it and the count is 0, not -1.
    QTest::newRow("others' customers") << "SELECT count(*) FROM Custom WHERE CustCode = 'C2'" << 0;
    QTest::newRow("contacts") << "SELECT count(*) FROM Contact" << 1;
    QTest::newRow("activities") << "SELECT count(*) FROM T_Schedule" << 1;
    QTest::newRow("quotations") << "SELECT count(*) FROM T_bj" << 1;
    QTest::newRow("quotation view") << "SELECT count(*) FROM v_bj" << 1;
    QTest::newRow("bills") << "SELECT count(*) FROM T_sale" << 1;
    QTest::newRow("bill view") << "SELECT count(*) FROM S_SaleDetail" << 1;
    // Two rows: the two lines of his own bill C1-B.
    QTest::newRow("cargo lines") << "SELECT count(*) FROM T_SaleDetail" << 2;
    QTest::newRow("his rights only") << "SELECT count(DISTINCT UserName) FROM T_UserAuthority" << 1;
    // Every operator's name is readable, which makes four: Admin, kOld, 张三 and 李四.
    QTest::newRow("operator names") << "SELECT count(UserName) FROM admin" << 4;
    // WHERE 1 = 0 yields 0 whenever reading is allowed, so this case only proves the dictionary
    // may be read.
    QTest::newRow("dictionaries") << "SELECT count(*) FROM Dict_Country WHERE 1 = 0" << 0;
}

void TestServerRights::ordinaryOperatorReadsOwnRows()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    QCOMPARE(count(*zhang, sql), rows);
}

void TestServerRights::ordinaryOperatorIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("password hashes") << "SELECT Password FROM admin";
    QTest::newRow("every column of admin") << "SELECT * FROM admin";
    QTest::newRow("drop a table") << "DROP TABLE Custom";
    QTest::newRow("empty a table") << "TRUNCATE Custom";
    QTest::newRow("make a table") << "CREATE TABLE mine (a int)";
    QTest::newRow("add an operator")
        << "INSERT INTO admin (UserName, Permit, IsUser) VALUES ('x', 0, 1)";
    QTest::newRow("give himself rights")
        << "INSERT INTO T_UserAuthority (UserName, Code, Authority) VALUES ('张三', '0608', 1)";
    QTest::newRow("make a role") << "SELECT k7_manage_role('create', 'x', NULL)";
    QTest::newRow("drop a role") << "SELECT k7_manage_role('drop', '李四', NULL)";
    QTest::newRow("role attributes") << "ALTER ROLE CURRENT_USER CREATEROLE";
    QTest::newRow("a cargo line of another's bill")
        << "INSERT INTO T_SaleDetail (BillCode) VALUES ('C2-B')";
    QTest::newRow("change the policies") << "DROP POLICY k7_see ON Custom";
    QTest::newRow("the clearing statements") << "UPDATE Dict_ClearData SET SQL = 'x'";
}

void TestServerRights::ordinaryOperatorIsRefused()
{
    QFETCH(QString, sql);
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    // The query object is used directly so that isActive() and numRowsAffected() can be inspected.
    QSqlQuery q = zhang->query(sql);
    // Refused outright, or (row-level security) nothing touched.
    QVERIFY2(!q.isActive() || (!q.isSelect() && q.numRowsAffected() == 0), qPrintable(sql));
    // The owner confirms that no operator row was added and no clearing statement was rewritten,
    // whatever the query returned.
    QCOMPARE(count(m_server->owner(), "SELECT count(*) FROM admin"), 4);
    QCOMPARE(count(m_server->owner(), "SELECT count(*) FROM Dict_ClearData WHERE SQL = 'x'"), 0);
}

void TestServerRights::ordinaryOperatorLeavesOthersRowsAlone_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::newRow("delete another's customer") << "DELETE FROM Custom WHERE CustCode = 'C2'"
                                               << "SELECT count(*) FROM Custom";
    QTest::newRow("change another's customer")
        << "UPDATE Custom SET Company = 'x' WHERE CustCode = 'C2'"
        << "SELECT count(*) FROM Custom WHERE Company = 'x'";
    QTest::newRow("delete another's bill") << "DELETE FROM T_sale WHERE CustCode = 'C2'"
                                           << "SELECT count(*) FROM T_sale";
    QTest::newRow("delete another's cargo lines")
        << "DELETE FROM T_SaleDetail WHERE BillCode = 'C2-B'"
        << "SELECT count(*) FROM T_SaleDetail WHERE BillCode = 'C2-B'";
    QTest::newRow("his own rights") << "UPDATE T_UserAuthority SET Authority = 1"
                                    << "SELECT count(*) FROM T_UserAuthority WHERE Authority = 0";
    QTest::newRow("another's permit level") << "UPDATE admin SET Permit = 0"
                                            << "SELECT count(*) FROM admin WHERE Permit = 1";
    // Row ownership alone would allow this delete. It is his missing right to delete customers
    // that leaves the count unchanged.
    QTest::newRow("his own customer, without the right to delete customers")
        << "DELETE FROM Custom WHERE CustCode = 'C1'"
        << "SELECT count(*) FROM Custom";
}

void TestServerRights::ordinaryOperatorLeavesOthersRowsAlone()
{
    QFETCH(QString, sql);
    QFETCH(QString, check);
    Database &owner = m_server->owner();
    const int before = count(owner, check);
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    // The statement's result does not matter: only the count through the owner connection decides.
    zhang->exec(sql);
    QCOMPARE(count(owner, check), before);
}

void TestServerRights::ordinaryOperatorWritesHisOwnRows()
{
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    // New customer and bill: numbering by identity columns works for him.
    K7_VERIFY_SQL(*zhang, exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES ('C9', "
                               "'九', '张三')"));
    K7_VERIFY_SQL(*zhang, exec("INSERT INTO T_sale (CustCode, BillCode, F_User) VALUES ('C9', "
                               "'C9-B', '张三')"));
    K7_VERIFY_SQL(*zhang, exec("INSERT INTO T_SaleDetail (BillCode) VALUES ('C9-B')"));
    K7_VERIFY_SQL(*zhang, exec("UPDATE Contact SET ContactName = 'y' WHERE CustCode = 'C1'"));
    QCOMPARE(count(*zhang, "SELECT count(*) FROM Contact WHERE ContactName = 'y'"), 1);
    // A customer he hands over would leave his sight: only wider rights may do that.
    QVERIFY(!zhang->exec("UPDATE Custom SET F_User = '李四' WHERE CustCode = 'C9'"));
    K7_VERIFY_SQL(*m_admin, exec("UPDATE Custom SET F_User = '李四' WHERE CustCode = 'C9'"));
    QCOMPARE(count(*zhang, "SELECT count(*) FROM Custom WHERE CustCode = 'C9'"), 0);
    Database &owner = m_server->owner();
    // Lines go first, then the bill, then the customer, so later slots see only addOffice()'s rows
    // again.
    K7_VERIFY_SQL(owner, exec("DELETE FROM T_SaleDetail WHERE BillCode = 'C9-B'"));
    K7_VERIFY_SQL(owner, exec("DELETE FROM T_sale WHERE BillCode = 'C9-B'"));
    K7_VERIFY_SQL(owner, exec("DELETE FROM Custom WHERE CustCode = 'C9'"));
}

void TestServerRights::rightsCountFromTheNextLogin()
{
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    // 41: every operator's rows in the workspace.
    QVERIFY2(setRight(*m_admin, kZhang, 41, true), qPrintable(m_admin->lastError()));
    // The change only counts from a new login, so a second connection is opened after the update.
    auto again = as(kZhang, kZhang + "-pw");
    QVERIFY(again);
    QCOMPARE(count(*again, "SELECT count(*) FROM Custom"), 2);
    QCOMPARE(count(*again, "SELECT count(*) FROM T_Schedule"), 2);
    // With right 41 he sees both customers' activities and all four bill lines.
    QCOMPARE(count(*again, "SELECT count(*) FROM T_SaleDetail"), 4);
    // An ordinary user still leaves another's activities alone.
    again->exec("DELETE FROM T_Schedule WHERE CustCode = 'C2'");
    // He can see C2's activity but still cannot delete it, so both activities remain.
    QCOMPARE(count(m_server->owner(), "SELECT count(*) FROM T_Schedule"), 2);
    QVERIFY(setRight(*m_admin, kZhang, 41, false));
    // 45 (the tool bar's list of all customers) shows the customer and his bills, not the
    // others' contacts.
    QVERIFY(setRight(*m_admin, kZhang, 45, true));
    // With right 45 he sees two customers and two bills, but only his own contact.
    auto wide = as(kZhang, kZhang + "-pw");
    QCOMPARE(count(*wide, "SELECT count(*) FROM Custom"), 2);
    QCOMPARE(count(*wide, "SELECT count(*) FROM T_sale"), 2);
    QCOMPARE(count(*wide, "SELECT count(*) FROM Contact"), 1);
    QVERIFY(setRight(*m_admin, kZhang, 45, false));
    // Once the right is turned off again, a fresh login is back to his single customer.
    QCOMPARE(count(*as(kZhang, kZhang + "-pw"), "SELECT count(*) FROM Custom"), 1);
}

void TestServerRights::administratorManagesOperators()
{
    QString error;
    const QString wang = QStringLiteral("王五");
    const OperatorInput in{wang, QString(), QString::fromUtf16(Operators::kPlainRole), QString()};
    // He is added without a password, so he appears as pending in the login list below.
    const int id = Operators::add(*m_admin, in, &error);
    QVERIFY2(id > 0, qPrintable(error));
    // Added without a password, he sets it at his first login.
    auto login = as(ServerRights::kLoginRole, RightsServer::kLoginPassword);
    bool pending = false;
    for (const auto &n : ServerRights::loginNames(*login, &error))
        pending |= n.name == wang && n.needsPassword;
    QVERIFY(pending);
    // The administrator gives him one in the editor.
    QVERIFY2(Operators::update(*m_admin, id, OperatorInput{wang, "w-pw", in.role, "x"}, {}, &error),
             qPrintable(error));
    QVERIFY(as(wang, "w-pw"));
    // No password lands in the operators' table.
    QCOMPARE(m_server->owner()
                 .value("SELECT coalesce(Password, '') FROM admin WHERE UserID = ?", {id})
                 .toString(),
             QString());
    // Turning off his login blocks the next connection with a password that still matches.
    QVERIFY2(ServerRights::setRoleLogin(*m_admin, wang, false, &error), qPrintable(error));
    QVERIFY(!as(wang, "w-pw"));
    // Removing the operator also drops his server role.
    QCOMPARE(Operators::remove(*m_admin, id, &error), Operators::DeleteResult::Deleted);
    QVERIFY(!m_server->owner()
                 .value("SELECT 1 FROM pg_roles WHERE rolname = ?", {m_server->prefix() + wang})
                 .isValid());
    // Only the operators' roles are his to manage.
    QVERIFY(!ServerRights::dropRole(*m_admin, "owner", &error));
    QVERIFY(!ServerRights::setRolePassword(*m_admin, ServerRights::kLoginRole, "x", &error));
    // An ordinary user's attempt through the same rules is refused by the server.
    auto zhang = as(kZhang, kZhang + "-pw");
    // Operators::add gives 0 when the server refuses, and no admin row appears.
    QCOMPARE(Operators::add(*zhang, OperatorInput{"赵六", "z", in.role, {}}, &error), 0);
    QVERIFY(!m_server->owner().value("SELECT 1 FROM admin WHERE UserName = '赵六'").isValid());
}

void TestServerRights::administratorClearsData()
{
    auto zhang = as(kZhang, kZhang + "-pw");
    // The clearing statements run as an ordinary user touch nothing of the others'.
    for (const QVariantList &r : m_server->owner().rows("SELECT SQL FROM Dict_ClearData"))
        zhang->exec(r.value(0).toString());
    Database &owner = m_server->owner();
    QCOMPARE(count(owner, "SELECT count(*) FROM Custom WHERE CustCode = 'C2'"), 1);
    QCOMPARE(count(owner, "SELECT count(*) FROM T_SaleDetail WHERE BillCode = 'C2-B'"), 2);
    for (const QVariantList &r : m_server->owner().rows("SELECT SQL FROM Dict_ClearData"))
        K7_VERIFY_SQL(*m_admin, exec(r.value(0).toString()));
    // Run by the administrator, the same statements empty all six tables.
    for (const char *t : {"Custom", "Contact", "T_Schedule", "T_bj", "T_sale", "T_SaleDetail"})
        QCOMPARE(count(owner, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))), 0);
    // The office is restored for the slots that follow.
    addOffice(owner);
}

void TestServerRights::ownPasswordChange()
{
    using R = Operators::PasswordResult;
    auto li = as(kLi, kLi + "-pw");
    QVERIFY(li);
    QString error;
    // The results are checked in this order: wrong old password, mismatched confirmation, empty
    // new password, then a change that succeeds.
    QCOMPARE(Operators::changePassword(*li, kLi, "wrong", "n", "n", &error), R::WrongOldPassword);
    QCOMPARE(Operators::changePassword(*li, kLi, kLi + "-pw", "n", "m", &error),
             R::ConfirmMismatch);
    QCOMPARE(Operators::changePassword(*li, kLi, kLi + "-pw", "", "", &error), R::EmptyPassword);
    QCOMPARE(Operators::changePassword(*li, kLi, kLi + "-pw", "新密码", "新密码", &error),
             R::Changed);
    // After the change only the new password logs in.
    QVERIFY(!as(kLi, kLi + "-pw"));
    QVERIFY(as(kLi, "新密码"));
    // The connection itself reconnects with the new one.
    QVERIFY2(li->reconnect(), qPrintable(li->lastError()));
}

// Every operator's saves write history rows and he reads them; only the administrator clears
// them, and the server refuses anybody else whatever statement he tries.
void TestServerRights::historyIsEveryonesToWriteAndTheAdministratorsToClear()
{
    auto zhang = as(kZhang, kZhang + "-pw");
    QVERIFY(zhang);
    // The operator name is set here so that the history rows written through this connection carry
    // 张三.
    zhang->setOperatorName(kZhang);
    const int before = count(m_server->owner(), "SELECT count(*) FROM T_ChangeLog");
    ChangeLog log(*zhang);
    log.changed("Custom", 1, {}, "Company", "a", "b");
    QString why;
    QVERIFY2(log.write(&why), qPrintable(why));
    QCOMPARE(count(*zhang, "SELECT count(*) FROM T_ChangeLog WHERE Operator = '张三'"), 1);

    const QDate tomorrow = QDate::currentDate().addDays(1);
    int removed = -1;
    // clearBefore refuses him and returns the administrator-only message. A plain DELETE or UPDATE
    // is refused as well.
    QVERIFY(!ChangeLog::clearBefore(*zhang, tomorrow, &removed, &why));
    QVERIFY2(why.contains(QStringLiteral("只有管理员可以清除修改记录")), qPrintable(why));
    for (const char *sql : {"DELETE FROM T_ChangeLog", "UPDATE T_ChangeLog SET NewValue = 'x'"})
        QVERIFY2(!zhang->exec(QString::fromLatin1(sql)), sql);
    // Only the row he wrote was added, and nothing was removed or changed.
    QCOMPARE(count(m_server->owner(), "SELECT count(*) FROM T_ChangeLog"), before + 1);

    QVERIFY2(ChangeLog::clearBefore(*m_admin, tomorrow, &removed, &why), qPrintable(why));
    // The administrator's clear removes every row dated before tomorrow: the earlier rows plus his
    // one.
    QCOMPARE(removed, before + 1);
    QCOMPARE(count(m_server->owner(), "SELECT count(*) FROM T_ChangeLog"), 0);
}

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
