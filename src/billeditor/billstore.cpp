/*
 * Writes freight bills: a header row of T_sale together with its cargo lines, which are sent
 * through the caller's RecordSet inside one Transaction. insert first looks up the entry key and
 * the code, and only then calls insertAll. update rewrites the header under a RowVersion check.
 * Both end in finish, which stamps the lines with the header's code, sends them and commits, so
 * the commit comes only after every other write has succeeded. When ChangeLog::records reports
 * that T_sale keeps history, each change is logged in the same transaction before the rows it
 * describes are written.
 */
#include "billstore.h"

#include "bills/money.h"
#include "model/changelog.h"
#include "model/clock.h"
#include "model/database.h"
#include "model/recordset.h"
#include "model/writeconflict.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Puts the reason into *error when a pointer is given and always returns false, so a bool function
// can end with `return fail(...)`.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Writes the code only into rows that carry a different one, which covers new lines and a header
// whose code was changed in an update.
void stampLines(RecordSet &lines, const QString &code)
{
    for (int row = 0; row < lines.rowCount(); ++row)
        if (lines.value(row, QStringLiteral("BillCode")).toString() != code)
            lines.setValue(row, QStringLiteral("BillCode"), code);
}

// The lines go last, so that nothing can fail after the set has taken them as written.
BillStore::Result finish(Database &db, Transaction &tx, const QString &code, RecordSet &lines,
                         QString *error, WriteConflict *conflict = nullptr)
{
    // The code comes from the header as written (header.value(0)), so lines follow a bill whose
    // code was changed.
    stampLines(lines, code);
    if (!lines.applyUpdates()) {
        fail(error, lines.lastError());
        // The error text is set in both cases; only a conflict also fills *conflict, and only when
        // a pointer is given.
        if (!lines.lastConflict().isConflict())
            return BillStore::Result::Failed;
        if (conflict)
            *conflict = lines.lastConflict();
        return BillStore::Result::Conflict;
    }
    // Each return before this point leaves the transaction uncommitted.
    if (!tx.commit()) {
        fail(error, db.lastError());
        return BillStore::Result::Failed;
    }
    return BillStore::Result::Saved;
}

// While it lives, writes over `db` leave no history.
class HistoryPause
{
public:
    // Keeps the setting found at construction and puts that value back on destruction, so a pause
    // inside another pause does not switch history on early.
    explicit HistoryPause(Database &db) : m_db(db), m_was(db.keepsHistory())
    {
        db.setKeepsHistory(false);
    }
    ~HistoryPause() { m_db.setKeepsHistory(m_was); }
    HistoryPause(const HistoryPause &) = delete;
    HistoryPause &operator=(const HistoryPause &) = delete;

private:
    Database &m_db;
    bool m_was;
};

// headerColumns() gives 34 columns, and four bookkeeping columns are added, so the statement has
// 38 "?" marks; `header` must hold the 34 values in the same order. An empty entry key is stored
// as NULL, and RowVersion starts at 1.
BillStore::Result insertAll(Database &db, const QVariantList &header, RecordSet &lines,
                            const QString &entryKey, QString *error)
{
    Transaction tx(db);
    const QStringList columns =
        BillStore::headerColumns() +
        QStringList{u"EntryKey"_s, u"RowVersion"_s, u"ChangedBy"_s, u"ChangedAt"_s};
    const QStringList marks(columns.size(), QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO T_sale (%1) VALUES (%2)")
                            .arg(columns.join(u','), marks.join(u','));
    const QVariant key = entryKey.isEmpty() ? QVariant() : QVariant(entryKey);
    // A transaction that did not start fails here with the database's error, before anything is
    // written.
    if (!tx.ok() || !db.exec(sql, header + QVariantList{key, 1, db.operatorName(), Clock::now()})) {
        fail(error, db.lastError());
        return BillStore::Result::Failed;
    }
    // The header's addition is logged before any line is written; the log is written only when
    // T_sale keeps history.
    ChangeLog log(db);
    log.added(QStringLiteral("T_sale"), header.value(0));
    if (ChangeLog::records(db, QStringLiteral("T_sale")) && !log.write(error))
        return BillStore::Result::Failed;
    // A new bill is one "新增" entry, as every added record is: its lines as first saved are
    // part of it. Lines added, changed or deleted later have entries of their own.
    HistoryPause linesAreTheBill(db);
    // The pause lives until this return, so the line writes and the commit in finish leave no
    // history.
    return finish(db, tx, header.value(0).toString(), lines, error);
}

// A SUM over no lines, or a fee column left empty, arrives as NULL; it counts as 0.
double sumOf(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

namespace BillStore {

// Built once on first call. Position 0 is BillCode, which insert, update and finish read as
// header.value(0).
const QStringList &headerColumns()
{
    static const QStringList columns = {
        u"BillCode"_s, u"SaleDate"_s, u"CustCode"_s, u"CustName"_s, u"Note"_s,    u"F_User"_s,
        u"oldbill"_s,  u"tel"_s,      u"fax"_s,      u"mobile"_s,   u"address"_s, u"shifa"_s,
        u"mudi"_s,     u"ck"_s,       u"jingcang"_s, u"yunshu"_s,   u"fukuan"_s,  u"fangshi"_s,
        u"jiesuan"_s,  u"kaihu"_s,    u"zh"_s,       u"kaihuren"_s, u"bz"_s,      u"baozhuang"_s,
        u"tihuo"_s,    u"baojia"_s,   u"baojia1"_s,  u"zafei"_s,    u"ys"_s,      u"hj"_s,
        u"beizhu"_s,   u"yb"_s,       u"js"_s,       u"gly"_s};
    return columns;
}

// The comparison comes from db.equalsNoCase, so "ab1" finds a stored "AB1".
bool exists(Database &db, const QString &code)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM T_sale WHERE %1")
                            .arg(db.equalsNoCase(QStringLiteral("BillCode")));
    return db.value(sql, {code}).toInt() > 0;
}

// An empty key never matches, and then no query is sent.
bool entryStored(Database &db, const QString &entryKey)
{
    return !entryKey.isEmpty() &&
           db.value(QStringLiteral("SELECT COUNT(*) FROM T_sale WHERE EntryKey = ?"), {entryKey})
                   .toInt() > 0;
}

// Order of checks: a stored entry key gives Saved, a taken code gives Duplicate, and only then is
// anything written. An empty key is bound as a null string, so the first count is 0.
Result insert(Database &db, const QVariantList &header, RecordSet &lines, QString *error,
              const QString &entryKey)
{
    const QString code = header.value(0).toString();
    // Both questions in one statement: each costs a round trip to the server.
    const QList<QVariantList> found = db.rows(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM T_sale WHERE EntryKey = ?), "
                       "(SELECT COUNT(*) FROM T_sale WHERE %1)")
            .arg(db.equalsNoCase(QStringLiteral("BillCode"))),
        {entryKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entryKey), code});
    // No row back means the query itself failed.
    if (found.isEmpty()) {
        fail(error, db.lastError());
        return Result::Failed;
    }
    // The same bill saved again after its first save was stored but reported lost.
    if (found.first().value(0).toInt() > 0)
        return Result::Saved;
    // The code is taken by a bill with another key, or with none.
    if (found.first().value(1).toInt() > 0)
        return Result::Duplicate;
    const Result r = insertAll(db, header, lines, entryKey, error);
    // After a failed insertAll the entry key is looked up again; when a bill with it is found, the
    // result is Saved.
    if (r == Result::Failed && entryStored(db, entryKey))
        return Result::Saved;
    // Another workstation may have taken the code since the test above; its row is only
    // visible once our failed transaction has been rolled back.
    if (r == Result::Failed && exists(db, code))
        return Result::Duplicate;
    return r;
}

// A null `version` leaves out the RowVersion condition, so the header is then written over
// whatever is stored.
Result update(Database &db, const QString &code, const QVariant &version,
              const QVariantList &header, RecordSet &lines, QString *error, WriteConflict *conflict)
{
    Transaction tx(db);
    // Written only over the bill as it was read: a change stored since is not overwritten.
    QString sql = QStringLiteral("UPDATE T_sale SET %1 = ?, RowVersion = RowVersion + 1, "
                                 "ChangedBy = ?, ChangedAt = ? WHERE BillCode = ?")
                      .arg(headerColumns().join(QStringLiteral(" = ?, ")));
    QVariantList params = header + QVariantList{db.operatorName(), Clock::now(), code};
    if (!version.isNull()) {
        sql += QStringLiteral(" AND RowVersion = ?");
        params << version;
    }
    ChangeLog log(db);
    // The change is logged inside the transaction before the UPDATE runs; a log failure stops the
    // save with nothing written.
    const bool logged = ChangeLog::records(db, QStringLiteral("T_sale"));
    QString why;
    if (tx.ok() && logged &&
        (!log.changing(QStringLiteral("T_sale"), QStringLiteral("BillCode"), code, headerColumns(),
                       header, &why) ||
         !log.write(&why))) {
        fail(error, why);
        return Result::Failed;
    }
    // When the transaction did not start, the default query is inactive, which leads to the
    // failure path below.
    QSqlQuery q = tx.ok() ? db.query(sql, params) : QSqlQuery();
    if (!q.isActive()) {
        fail(error, db.lastError());
        return Result::Failed;
    }
    // No row matched: the bill is gone or its RowVersion has moved. WriteConflict::find tells
    // which; if that lookup fails, the result is Failed, not Conflict.
    if (q.numRowsAffected() == 0) {
        bool ok = false;
        const WriteConflict found = WriteConflict::find(db, QStringLiteral("T_sale"),
                                                        QStringLiteral("BillCode"), code, &ok);
        fail(error, ok ? found.text() : db.lastError());
        if (!ok)
            return Result::Failed;
        if (conflict)
            *conflict = found;
        return Result::Conflict;
    }
    // `conflict` is passed on, so a conflict on a line is reported the same way as one on the
    // header.
    return finish(db, tx, header.value(0).toString(), lines, error, conflict);
}

// Example: lines of 10.25 and 5.5 give ys 15.75; fees of 20, empty, 5 and empty give hj 40.75. The
// sums of Number and zong are stored as summed, and tiji, caiji and zzl are rounded to 2 decimals.
bool recomputeTotals(Database &db, const QString &code)
{
    const QList<QVariantList> sums = db.rows(
        QStringLiteral("SELECT SUM(SaleMoney), SUM(Number), SUM(zong), SUM(tiji), SUM(caiji), "
                       "SUM(zzl) FROM T_SaleDetail WHERE BillCode = ?"),
        {code});
    const QList<QVariantList> fees = db.rows(
        QStringLiteral("SELECT baozhuang, tihuo, baojia, zafei FROM T_sale WHERE BillCode = ?"),
        {code});
    // No fee row means there is no bill with this code (or the query failed); nothing is written.
    if (sums.isEmpty() || fees.isEmpty())
        return false;
    const QVariantList &s = sums.first();
    const double ys = roundTo2(sumOf(s[0]));
    double hj = ys;
    for (const QVariant &fee : fees.first())
        hj += sumOf(fee);
    return db.exec(QStringLiteral("UPDATE T_sale SET ys = ?, hj = ?, js = ?, sl = ?, tj = ?, "
                                  "cj = ?, zl = ? WHERE BillCode = ?"),
                   {ys, hj, sumOf(s[1]), sumOf(s[2]), roundTo2(sumOf(s[3])), roundTo2(sumOf(s[4])),
                    roundTo2(sumOf(s[5])), code});
}

// The log entries are made before the deletes so that they read the rows still in place. The lines
// are deleted before the header.
bool remove(Database &db, const QString &code, QString *error)
{
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    // The history keeps the bill and its lines as they were.
    if (ChangeLog::records(db, QStringLiteral("T_sale"))) {
        ChangeLog log(db);
        const QString byCode = QStringLiteral("BillCode = ?");
        if (!log.deleting(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"), byCode,
                          {code}, error) ||
            !log.deleting(QStringLiteral("T_sale"), QStringLiteral("BillCode"), byCode, {code},
                          error) ||
            !log.write(error))
            return false;
    }
    if (!db.exec(QStringLiteral("DELETE FROM T_SaleDetail WHERE BillCode = ?"), {code}))
        return fail(error, db.lastError());
    QSqlQuery q = db.query(QStringLiteral("DELETE FROM T_sale WHERE BillCode = ?"), {code});
    if (!q.isActive())
        return fail(error, db.lastError());
    // No header row deleted means the bill was already gone; the line delete above is not
    // committed.
    if (q.numRowsAffected() == 0)
        return fail(error, WriteConflict::kDeletedText);
    // A failed commit returns false through fail, with the database's error.
    return tx.commit() || fail(error, db.lastError());
}

} // namespace BillStore
