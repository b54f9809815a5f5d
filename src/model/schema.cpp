/*
 * Describes every table, index, constraint and view the program keeps, and turns those
 * descriptions into SQL for SQLite or PostgreSQL. The column helpers build ColumnDef values, and
 * buildTables lists the tables once into the static list that tables() returns; the lookups search
 * that list by name, ignoring case. provision runs in one transaction: upgrade steps for an
 * existing older database come first, then missing tables are created and missing columns added,
 * then indexes and views, then seed rows for the tables it just created, and last the version of a
 * fresh database. SchemaUpgrade's steps reuse the same definitions through createTable, addColumn,
 * constraints and dropViews.
 */
#include "schema.h"

#include "database.h"
#include "schemaupgrade.h"
#include "seedloader.h"

namespace {

using K = ColumnKind;

// Becomes the table's generated primary key on either database; its width stays 0.
ColumnDef id(const char *n)
{
    return {n, K::Identity};
}
// The width defaults to 100 characters. It bounds varchar on PostgreSQL and is what maxLength
// reports, while SQLite's text type ignores it.
ColumnDef text(const char *n, int w = 100)
{
    return {n, K::Text, w};
}
// A memo has no width, so maxLength reports 0 (unlimited) for it.
ColumnDef memo(const char *n)
{
    return {n, K::Memo};
}
ColumnDef money(const char *n)
{
    return {n, K::Money};
}
ColumnDef dbl(const char *n)
{
    return {n, K::Float};
}
ColumnDef integer(const char *n)
{
    return {n, K::Int};
}
ColumnDef bit(const char *n)
{
    return {n, K::Bit};
}
ColumnDef date(const char *n)
{
    return {n, K::DateTime};
}

// Every record an editor saves carries who changed it last, when, and a version that each
// UPDATE raises, so that a save over another workstation's change is noticed.
QList<ColumnDef> tracked(QList<ColumnDef> columns)
{
    // The three columns go after the table's own, so they are always last: Custom, for example,
    // ends pinyin, RowVersion, ChangedBy, ChangedAt. RowVersion's extra clause gives rows that
    // already exist the value 1 when ALTER TABLE adds the column later.
    return columns << ColumnDef{"RowVersion", K::Int, 0, "NOT NULL DEFAULT 1"}
                   << text("ChangedBy", 50) << date("ChangedAt");
}

QList<TableDef> buildTables()
{
    QList<TableDef> t;
    t << TableDef{"Custom",
                  tracked({id("CustID"),           text("CustCode", 50),    text("Company", 200),
                           text("CustType", 50),   text("Category", 50),    text("CustLevel", 50),
                           text("country", 100),   text("province", 50),    text("city", 50),
                           text("address", 250),   text("postcode", 50),    text("tel", 100),
                           text("fax", 100),       text("Mobile", 100),     text("url", 200),
                           text("email", 200),     text("MainContact", 50), text("income", 100),
                           text("OtherInfo", 250), memo("introduce"),       memo("memo2"),
                           memo("memo3"),          text("CustFrom", 50),    text("F_User", 50),
                           date("AddDate"),        text("field1", 200),     text("field2", 200),
                           text("field3", 200),    text("field4", 200),     text("field5", 200),
                           text("field6", 200),    text("pinyin", 200)})};
    // Contacts belong to a customer through CustCode, which ix_contact_custcode indexes.
    t << TableDef{"Contact",
                  tracked({id("ContactId"), text("CustCode", 50), text("ContactName", 50),
                           text("Company", 200), bit("MainContact"), text("Position", 50),
                           text("Department", 50), text("Email", 50), text("Address", 250),
                           text("PostCode", 50), text("Tel", 50), text("Mobile", 50),
                           text("HomeTel", 50), text("Fax", 20), text("jm", 50), memo("introduce"),
                           date("Birthday"), text("kh", 200), text("F_User", 50)})};
    // StartDate is stored as text and AwokeDate as a date; only AwokeDate has an index,
    // ix_t_schedule_awokedate.
    t << TableDef{
        "T_Schedule",
        tracked({id("ScheduleID"), text("CustCode", 50), text("Company", 200), text("Contact", 50),
                 text("Subject", 50), text("Type", 50), text("StartDate", 50), date("AwokeDate"),
                 bit("Awoke"), memo("Memo"), text("F_User", 50)})};
    // Quotes; the v_bj view joins them to customers by CustCode.
    t << TableDef{"T_bj", tracked({id("ID"),
                                   text("CustCode", 50),
                                   text("kh", 200),
                                   text("billcode", 200),
                                   date("bjdate"),
                                   text("sf", 200),
                                   text("md", 200),
                                   text("fs", 200),
                                   text("yaoqiu", 200),
                                   memo("Memo"),
                                   memo("bj"),
                                   text("daili", 200),
                                   text("shixiao", 200),
                                   memo("jiage"),
                                   text("bjr", 200),
                                   text("tel", 200),
                                   text("fax", 200),
                                   text("email", 200),
                                   text("miaosu", 200),
                                   text("F_User", 50)})};
    // T_sale's ID is a plain integer, not an identity, so the database numbers nothing here.
    // BillCode is the code that the unique index and the lines' foreign key rely on.
    t << TableDef{
        "T_sale",
        tracked({integer("ID"), text("BillCode", 50), date("SaleDate"), text("CustCode", 50),
                 text("CustName", 200), text("F_User", 200), text("oldbill", 50), text("Note", 200),
                 text("tel", 50), text("mobile", 50), text("fax", 50), text("address", 250),
                 text("yb", 50), text("shifa", 50), text("mudi", 50), text("ck", 50),
                 text("jingcang", 50), text("yunshu", 50), text("fukuan", 50), text("fangshi", 50),
                 text("jiesuan", 50), text("kaihu", 50), text("zh", 50), text("kaihuren", 50),
                 text("bz", 50), dbl("baozhuang"), dbl("tihuo"), dbl("baojia"), dbl("baojia1"),
                 dbl("zafei"), dbl("ys"), dbl("hj"), memo("beizhu"), dbl("js"), dbl("sl"),
                 dbl("tj"), dbl("cj"), dbl("zl"), text("gly", 50), text("MoneyType", 50),
                 text("BillType", 50),
                 // Set once by the editor adding the bill: a second save of the same new bill
                 // (its first answer lost) finds the first one instead of storing it twice.
                 text("EntryKey", 40)})};
    // Lines point at their bill by BillCode; kConstraints adds the foreign key that carries a
    // bill's renumbering or deletion over to its lines.
    t << TableDef{"T_SaleDetail", tracked({id("SaleDetailID"),
                                           text("BillCode", 50),
                                           text("Product_Code", 50),
                                           {"Product", K::Char, 10},
                                           text("Product_Specific", 50),
                                           text("Unit_Name", 50),
                                           money("SalePrice"),
                                           dbl("Number"),
                                           dbl("DisCount"),
                                           money("SaleMoney"),
                                           money("FField1"),
                                           money("FField2"),
                                           dbl("chang"),
                                           dbl("kuan"),
                                           dbl("gao"),
                                           dbl("tiji"),
                                           dbl("caiji"),
                                           dbl("zzl"),
                                           dbl("zong"),
                                           text("jifei", 50),
                                           date("jincang")})};
    // The tables from here on are not passed through tracked, so they have no RowVersion,
    // ChangedBy or ChangedAt.
    t << TableDef{"admin",
                  {id("UserID"), text("UserName", 20), text("Password", 200), integer("Permit"),
                   text("PartName", 50), text("Remark", 200), bit("IsUser")}};
    t << TableDef{"T_Part", {id("PartID"), text("PartName", 50), text("Remark", 200)}};
    t << TableDef{"T_System",
                  {text("Code", 10), text("FunctionName", 50), integer("tag"), bit("Authority")}};
    t << TableDef{"T_PartAuthority",
                  {text("PartName", 50), text("Code", 10), text("FunctionName", 50),
                   bit("Authority"), integer("tag"), id("ID")}};
    t << TableDef{"T_UserAuthority",
                  {id("UserAuthorityID"), text("UserName", 20), text("Code", 10),
                   text("FunctionName", 50), bit("Authority"), integer("Tag")}};
    t << TableDef{"T_FieldShow",
                  {text("TableName", 50), text("Field", 50), text("Name", 50), integer("Show"),
                   integer("ShowID"), integer("Width"), integer("SumField"), integer("ShowButton"),
                   integer("DotSize"), id("ID")}};
    t << TableDef{"T_SoftInfo",
                  {text("SoftName", 100), text("Version", 50), integer("F_custCode"), id("ID")}};
    t << TableDef{"Info",
                  {id("id"), text("Company", 50), text("Regname", 20), text("Address", 50),
                   text("Postcode", 50), text("tel", 50), text("fax", 50), text("Version", 10),
                   text("name", 50)}};
    t << TableDef{"T_Import",
                  {id("ImportID"), text("tablename", 50), text("FieldName", 50),
                   text("S_Field", 30), text("F_Field", 50)}};
    t << TableDef{"Dict_ClearData",
                  {text("Action", 100), text("SQL", 500), integer("F_Flag"), id("ID")}};
    // Both category dictionaries share one layout.
    for (const char *n : {"Dict_Cust_Category", "Goods_Category"})
        t << TableDef{n, {text("Code", 20), text("Name", 100), text("username", 20), id("ID")}};
    t << TableDef{"Dict_Country", {text("jm", 20), text("Name", 100), text("zw", 100), id("ID")}};
    t << TableDef{"Dict_yh",
                  {text("jm", 100), text("Name", 100), text("zw", 100), text("bz", 50), id("ID")}};
    t << TableDef{"t_yg",
                  {text("goodscode", 50), text("goodsName", 100), text("GoodsUnit", 100),
                   text("Units", 100), id("ID")}};
    // Twelve dictionaries share the same two columns, an identity id and Name.
    for (const char *n :
         {"Dict_ys", "Dict_Zw", "Dict_department", "Dict_custfrom", "Dict_custType", "Dict_unit",
          "Dict_CustLevel", "Dict_lx", "Dict_fs", "Dict_dw", "Dict_fk", "Dict_js"})
        t << TableDef{n, {id("id"), text("Name", 100)}};
    t << TableDef{"T_Other", {text("cataid", 50), text("Name", 100), id("ID")}};
    t << TableDef{"citytel", {text("spro", 50), text("scity", 50), id("ID")}};
    // Who changed what: one row per changed field, one per added record, and the fields of a
    // deleted record (ChangeLog writes them).
    t << TableDef{"T_ChangeLog",
                  {id("LogID"), date("LogTime"), text("Operator", 50), text("Workstation", 100),
                   text("TableName", 50), text("RecordKey", 100), text("ParentKey", 100),
                   text("Action", 10), text("FieldName", 50), memo("OldValue"), memo("NewValue")}};
    return t;
}

// One index as createIndexes writes it. A unique index on PostgreSQL covers lower(column), so
// codes that differ only in case collide.
struct IndexDef
{
    const char *name;
    const char *table;
    const char *column;
    bool unique;
    // PostgreSQL only: its unique indexes are on lower(), which neither a plain "=" nor a
    // join uses. (SQLite's NOCASE unique indexes serve both.)
    bool postgresOnly = false;
};

// Created in this order with IF NOT EXISTS on every provision, so an index already present is left
// alone. A unique index cannot be built while stored rows break it; provision then fails with the
// index's name.
const IndexDef kIndexes[] = {
    {"ux_custom_custcode", "Custom", "CustCode", true},
    {"ux_t_sale_billcode", "T_sale", "BillCode", true},
    {"ux_admin_username", "admin", "UserName", true},
    {"ix_t_schedule_awokedate", "T_Schedule", "AwokeDate", false},
    {"ix_contact_custcode", "Contact", "CustCode", false},
    {"ix_t_schedule_custcode", "T_Schedule", "CustCode", false},
    {"ix_t_bj_custcode", "T_bj", "CustCode", false},
    {"ix_t_sale_custcode", "T_sale", "CustCode", false},
    {"ix_t_saledetail_billcode", "T_SaleDetail", "BillCode", false},
    {"ix_t_userauthority_username", "T_UserAuthority", "UserName", false},
    {"ix_t_fieldshow_tablename", "T_FieldShow", "TableName", false},
    {"ix_custom_category", "Custom", "Category", false},
    // Pages of bills are read by code, and the statistics views join customers by code.
    {"ix_t_sale_billcode_pg", "T_sale", "BillCode", false, true},
    {"ix_custom_custcode_pg", "Custom", "CustCode", false, true},
    {"ux_t_sale_entrykey", "T_sale", "EntryKey", true},
    {"ix_t_changelog_recordkey", "T_ChangeLog", "RecordKey", false},
    {"ix_t_changelog_parentkey", "T_ChangeLog", "ParentKey", false},
};

// A table-level clause. It is appended after the column list when the table is created, or added
// by ALTER TABLE in the PostgreSQL upgrade path.
struct ConstraintDef
{
    const char *table;
    // A complete clause, used exactly as written.
    const char *sql;
    bool postgresOnly;
};

// Cargo lines belong to a stored bill: none is written for a bill that does not exist, and
// deleting or renumbering a bill takes its lines along. PostgreSQL's foreign key needs a plain
// unique rule on the code; SQLite's uses the unique index, which ignores case as the column does.
const ConstraintDef kConstraints[] = {
    {"T_sale", "CONSTRAINT uq_t_sale_billcode UNIQUE (BillCode)", true},
    {"T_SaleDetail",
     "CONSTRAINT fk_t_saledetail_bill FOREIGN KEY (BillCode) REFERENCES T_sale (BillCode) "
     "ON UPDATE CASCADE ON DELETE CASCADE",
     false},
};

// Maps a column kind to its DDL. For example, text("tel", 100) becomes "tel varchar(100)" on
// PostgreSQL and "tel TEXT COLLATE NOCASE" on SQLite, so SQLite compares every text, char and memo
// column without case. Bit becomes a NOT NULL smallint defaulting to 0, and Money a NUMERIC(19,4),
// on both databases.
QString typeSql(const ColumnDef &c, bool pg)
{
    const QString name = QString::fromLatin1(c.name);
    switch (c.kind) {
    case K::Identity:
        return pg ? name + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                  : name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case K::Text:
        return pg ? QStringLiteral("%1 varchar(%2)").arg(name).arg(c.width)
                  : name + QStringLiteral(" TEXT COLLATE NOCASE");
    case K::Char:
        return pg ? QStringLiteral("%1 varchar(%2)").arg(name).arg(c.width)
                  : name + QStringLiteral(" TEXT COLLATE NOCASE");
    case K::Memo:
        return pg ? name + QStringLiteral(" text") : name + QStringLiteral(" TEXT COLLATE NOCASE");
    case K::Money:
        return name + QStringLiteral(" NUMERIC(19,4)");
    case K::Float:
        return pg ? name + QStringLiteral(" double precision") : name + QStringLiteral(" REAL");
    case K::Int:
        return name + QStringLiteral(" integer");
    case K::Bit:
        return name + QStringLiteral(" smallint NOT NULL DEFAULT 0");
    case K::DateTime:
        return pg ? name + QStringLiteral(" timestamp") : name + QStringLiteral(" DATETIME");
    }
    // Reached only for a kind that no case above lists; the column then gets no type.
    return name;
}

// Extra follows the type after one space: RowVersion, for example, gives "RowVersion integer NOT
// NULL DEFAULT 1" on either database.
QString columnSql(const ColumnDef &c, bool pg)
{
    const QString sql = typeSql(c, pg);
    return c.extra ? sql + u' ' + QLatin1String(c.extra) : sql;
}

// The customer's own telephone and mobile come as Expr1 and Expr2, beside the bill's.
const char *kSaleDetailView =
    "CREATE VIEW S_SaleDetail AS SELECT s.BillCode, s.SaleDate, s.CustCode, s.CustName, s.F_User, "
    "s.oldbill, s.Note, s.tel, s.mobile, s.fax, s.address, s.yb, s.shifa, s.mudi, s.ck, "
    "s.jingcang, s.yunshu, s.fukuan, s.fangshi, s.jiesuan, s.kaihu, s.zh, s.kaihuren, s.bz, "
    "s.baozhuang, s.tihuo, s.baojia, s.baojia1, s.zafei, s.ys, s.hj, s.beizhu, s.js, s.sl, s.tj, "
    "s.cj, s.zl, s.gly, c.Company, c.tel AS Expr1, c.Mobile AS Expr2 "
    "FROM T_sale s LEFT JOIN Custom c ON c.CustCode = s.CustCode";

// Here Tel and Mobile are the customer's and the quote's own tel comes as Expr1, the reverse of
// how S_SaleDetail names them. The LEFT JOIN keeps quotes whose code no customer has, with the
// customer columns null.
const char *kBjView =
    "CREATE VIEW v_bj AS SELECT b.ID, b.CustCode, b.billcode, b.bjdate, b.sf, b.md, b.fs, "
    "b.yaoqiu, b.Memo, b.bj, b.daili, b.shixiao, b.jiage, b.bjr, b.fax, b.email, b.miaosu, "
    "b.F_User, c.Company, c.tel AS Tel, c.Mobile AS Mobile, b.tel AS Expr1 "
    "FROM T_bj b LEFT JOIN Custom c ON c.CustCode = b.CustCode";

// The statement gets the requested name, but constraints are looked up under the definition's
// name. A copy made as T_SaleDetail_new therefore still gets T_SaleDetail's foreign key.
bool createTableAs(Database &db, const TableDef &t, const QString &name, QString *error)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << columnSql(c, db.isPostgres());
    // Constraints follow the columns in the same comma-separated list.
    cols << Schema::constraints(db, QString::fromLatin1(t.name));
    const QString sql =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(name, cols.join(QStringLiteral(", ")));
    if (db.exec(sql))
        return true;
    *error = QStringLiteral("建表 %1 失败：%2").arg(name, db.lastError());
    return false;
}

// Compares against the stored columns ignoring case, so a stored custcode counts as CustCode. It
// only adds columns; it never changes the type, width or constraints of existing ones.
bool addMissingColumns(Database &db, const TableDef &t, QString *error)
{
    const QStringList have = db.columns(QString::fromLatin1(t.name));
    for (const ColumnDef &c : t.columns) {
        if (have.contains(QString::fromLatin1(c.name), Qt::CaseInsensitive))
            continue;
        if (c.kind == K::Identity)
            continue; // a key cannot be added to a table that has rows; leave it as it is
        // For example, a stored Custom on PostgreSQL without pinyin gets "ALTER TABLE Custom ADD
        // COLUMN pinyin varchar(200)".
        const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(QString::fromLatin1(t.name), columnSql(c, db.isPostgres()));
        if (!db.exec(sql)) {
            *error =
                QStringLiteral("为表 %1 添加列 %2 失败：%3")
                    .arg(QString::fromLatin1(t.name), QString::fromLatin1(c.name), db.lastError());
            return false;
        }
    }
    return true;
}

bool createIndexes(Database &db, QString *error)
{
    for (const IndexDef &ix : kIndexes) {
        // ix_t_sale_billcode_pg and ix_custom_custcode_pg exist only on PostgreSQL.
        if (ix.postgresOnly && !db.isPostgres())
            continue;
        // Codes are unique without regard to case, as they are compared.
        const QString col = QString::fromLatin1(ix.column);
        // On PostgreSQL, ux_custom_custcode becomes a unique index on (lower(CustCode)). On SQLite
        // it is on (CustCode), whose NOCASE collation already ignores case.
        const QString expr = ix.unique && db.isPostgres() ? QStringLiteral("(lower(%1))").arg(col)
                                                          : QStringLiteral("(%1)").arg(col);
        const QString sql =
            QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 %4")
                .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                     QString::fromLatin1(ix.name), QString::fromLatin1(ix.table), expr);
        if (!db.exec(sql)) {
            *error = QStringLiteral("建立索引 %1 失败：%2")
                         .arg(QString::fromLatin1(ix.name), db.lastError());
            return false;
        }
    }
    return true;
}

// A view is skipped when tableExists reports its name. runSteps drops both views before upgrading,
// so they are created again here from the current definitions.
bool createViews(Database &db, QString *error)
{
    const QPair<const char *, const char *> views[] = {{"S_SaleDetail", kSaleDetailView},
                                                       {"v_bj", kBjView}};
    for (const auto &[name, sql] : views) {
        if (db.tableExists(QString::fromLatin1(name)))
            continue;
        if (!db.exec(QString::fromLatin1(sql))) {
            *error = QStringLiteral("建立视图 %1 失败：%2")
                         .arg(QString::fromLatin1(name), db.lastError());
            return false;
        }
    }
    return true;
}

} // namespace

namespace Schema {

const QList<TableDef> &tables()
{
    // Built on the first call and kept for the program's life, so the pointers that table() and
    // columnDef() return stay valid.
    static const QList<TableDef> all = buildTables();
    return all;
}

// A linear search ignoring case; null when no definition has the name.
const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables())
        if (name.compare(QString::fromLatin1(t.name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// For example, ("custom", "CUSTCODE") gives 50. A memo, number or date column, an unknown column
// or an unknown table gives 0.
int maxLength(const QString &tableName, const QString &column)
{
    const TableDef *t = table(tableName);
    if (!t)
        return 0;
    for (const ColumnDef &c : t->columns)
        if (column.compare(QString::fromLatin1(c.name), Qt::CaseInsensitive) == 0)
            return (c.kind == K::Text || c.kind == K::Char) ? c.width : 0;
    return 0;
}

// For example, ("t_sale", "billcode") gives "BillCode".
QString column(const QString &tableName, const QString &name)
{
    const TableDef *t = table(tableName);
    if (!t)
        return {};
    for (const ColumnDef &c : t->columns)
        if (name.compare(QString::fromLatin1(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.name);
    return {};
}

const ColumnDef *columnDef(const QString &tableName, const QString &name)
{
    const TableDef *t = table(tableName);
    if (!t)
        return nullptr;
    for (const ColumnDef &c : t->columns)
        if (name.compare(QString::fromLatin1(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Matches by name alone, whatever the table. Even for a table defined without tracking columns,
// RowVersion answers true.
bool isTracking(const QString &column)
{
    for (const char *name : {"RowVersion", "ChangedBy", "ChangedAt"})
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// All four tables must exist. A database with only some of them counts as not provisioned, so
// provision treats it as fresh and skips the upgrade steps.
bool isProvisioned(Database &db)
{
    for (const char *t : {"Custom", "admin", "T_UserAuthority", "T_SoftInfo"})
        if (!db.tableExists(QString::fromLatin1(t)))
            return false;
    return true;
}

QString columnSql(const Database &db, const ColumnDef &column)
{
    return ::columnSql(column, db.isPostgres());
}

// For example, T_sale gives the unique rule on PostgreSQL and nothing on SQLite; T_SaleDetail
// gives the foreign key on both.
QStringList constraints(const Database &db, const QString &tableName)
{
    QStringList out;
    for (const ConstraintDef &c : kConstraints)
        if (tableName.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            (!c.postgresOnly || db.isPostgres()))
            out << QString::fromLatin1(c.sql);
    return out;
}

// Fails with an error when no definition has the name. With `as` empty, the table gets the
// definition's own spelling.
bool createTable(Database &db, const QString &tableName, QString *error, const QString &as)
{
    const TableDef *t = table(tableName);
    if (!t) {
        *error = QStringLiteral("没有表 %1 的定义").arg(tableName);
        return false;
    }
    return createTableAs(db, *t, as.isEmpty() ? QString::fromLatin1(t->name) : as, error);
}

// Succeeds without change when the stored table already has the column, compared ignoring case.
// The ALTER statement uses tableName as the caller spelled it.
bool addColumn(Database &db, const QString &tableName, const QString &name, QString *error)
{
    const ColumnDef *c = columnDef(tableName, name);
    if (!c) {
        *error = QStringLiteral("没有列 %1.%2 的定义").arg(tableName, name);
        return false;
    }
    if (db.columns(tableName).contains(name, Qt::CaseInsensitive))
        return true;
    const QString sql =
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(tableName, columnSql(db, *c));
    if (db.exec(sql))
        return true;
    *error = QStringLiteral("为表 %1 添加列 %2 失败：%3").arg(tableName, name, db.lastError());
    return false;
}

// IF EXISTS means a missing view is no error, so this can run on any database.
bool dropViews(Database &db, QString *error)
{
    for (const char *view : {"S_SaleDetail", "v_bj"}) {
        if (!db.exec(QStringLiteral("DROP VIEW IF EXISTS %1").arg(QLatin1String(view)))) {
            *error =
                QStringLiteral("删除视图 %1 失败：%2").arg(QLatin1String(view), db.lastError());
            return false;
        }
    }
    return true;
}

bool provision(Database &db, QString *error)
{
    QString dummy;
    // A null error pointer is allowed; messages then go to a local string.
    if (!error)
        error = &dummy;
    Transaction tx(db);
    if (!tx.ok()) {
        *error = db.lastError();
        return false;
    }
    // Read before any table is created below. A fresh database skips the upgrade steps and has the
    // latest version written at the end.
    const bool fresh = !isProvisioned(db);
    // Upgrade steps run before missing tables and columns are added, so each step meets the shape
    // the previous version left.
    if (!fresh && !SchemaUpgrade::runSteps(db, error))
        return false;
    QStringList created;
    for (const TableDef &t : tables()) {
        const QString name = QString::fromLatin1(t.name);
        // An existing table only gains its missing columns.
        if (db.tableExists(name)) {
            if (!addMissingColumns(db, t, error))
                return false;
            continue;
        }
        if (!createTableAs(db, t, name, error))
            return false;
        // Only the names of tables created here go to SeedLoader::seed.
        created << name;
    }
    // Indexes come after every table and column exists, since some cover columns that were just
    // added, such as EntryKey.
    if (!createIndexes(db, error) || !createViews(db, error))
        return false;
    if (!SeedLoader::seed(db, created, error))
        return false;
    // An upgraded database already had its version written by runSteps.
    if (fresh && !SchemaUpgrade::writeVersion(db, SchemaUpgrade::latestVersion(), error))
        return false;
    // Nothing above is kept unless the commit succeeds.
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

} // namespace Schema
