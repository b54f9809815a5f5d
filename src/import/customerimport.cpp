/*
 * Imports customer rows from a spreadsheet into the Custom table, and keeps the header-to-column
 * mappings in T_Import. prefill and activeMappings write and read those mappings, checkMappings
 * and presentMappings vet them, and run builds an Importer from the mappings it is given.
 * Importer::prepare must succeed before any row: it loads every existing customer code and
 * prepares one insert, plus a change-log statement when the table is logged. run then hands each
 * sheet row to Importer::row and retries rows cut by a lost connection. It counts successes and
 * failures into an Outcome, which doneMessage turns into the text shown to the operator.
 */
#include "customerimport.h"

#include "customers/pinyin.h"
#include "failedrows.h"
#include "model/changelog.h"
#include "model/clock.h"
#include "model/database.h"
#include "model/rowstatement.h"
#include "model/schema.h"
#include "model/textlimit.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

namespace CustomerImport {

namespace {

const QString kTable = QStringLiteral("Custom");

// Looks the column up in the Custom table's schema; callers treat a null result as a column the
// import cannot fill.
const ColumnDef *columnDef(const QString &name)
{
    return Schema::columnDef(kTable, name);
}

// Each header is compared after headerKey (trimmed, then passed through TextLimit::cut) against
// header without case, so the first of several equal headers wins; -1 when none matches.
int headerIndex(const QStringList &headers, const QString &header)
{
    for (int i = 0; i < headers.size(); ++i)
        if (headerKey(headers[i]).compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Dates as a sheet shows them, and the forms people type.
int digitsAt(const QString &s, qsizetype at, qsizetype n)
{
    // Reads n decimal digits starting at at and gives -1 at the first one that is not an ASCII
    // digit; callers check the length first, so at + n stays inside s.
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", what a sheet shows most, read without the cost of
// QDateTime::fromString; anything else gives an invalid QVariant.
QVariant isoDate(const QString &s)
{
    // Only the two lengths and the dash positions are checked here; digitsAt and the QDate
    // validity test reject the rest, so a month of 13 or a day of 32 fails d.isValid().
    if ((s.size() != 10 && s.size() != 19) || s[4] != u'-' || s[7] != u'-')
        return {};
    const QDate d(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    if (!d.isValid())
        return {};
    if (s.size() == 10)
        return d.startOfDay();
    // The 19-character form needs a space and two colons at fixed places; an hour of 24 or a
    // minute of 60 makes t invalid and gives an empty QVariant.
    if (s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return {};
    const QTime t(digitsAt(s, 11, 2), digitsAt(s, 14, 2), digitsAt(s, 17, 2));
    return t.isValid() ? QVariant(QDateTime(d, t)) : QVariant();
}

// Tries the fast fixed-width forms first, then forms with one-digit months, days and hours or no
// seconds, and last the date-only forms, including 年月日. The first valid reading wins, and a date
// alone becomes the start of that day. When nothing fits, the invalid result makes columnValue
// refuse the row.
QVariant parseDate(const QString &text)
{
    if (const QVariant fast = isoDate(text); fast.isValid())
        return fast;
    for (const char *f :
         {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    for (const char *f : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日"}) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d.startOfDay();
    }
    return {};
}

// A mapping with what the import needs of it.
struct Target
{
    // Index of the mapped header among the sheet's headers, or -1 when the sheet lacks it;
    // cells.value(-1) then gives an empty string, so such a column reads as an empty cell.
    int sheetColumn = -1;
    // Schema entry of the target column; the constructor keeps only entries that are non-null,
    // non-identity and non-tracking.
    const ColumnDef *def = nullptr;
    QString caption; // the sheet's header, for the operator
};

// Where a NUL, half a surrogate pair, a noncharacter (U+FFFE, U+FFFF) or a leading byte order
// mark stands: none is stored as it is on both databases (PostgreSQL refuses a NUL, the
// drivers change the others, SQLite drops a leading U+FEFF). -1 when there is none.
qsizetype unstorable(const QString &s)
{
    // A byte order mark counts only at the start; elsewhere U+FEFF passes. Positions are UTF-16
    // indexes: for "a", NUL, "b" the result is 1, and a valid high/low pair is stepped over as one
    // character.
    if (s.startsWith(QChar(0xFEFF)))
        return 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (c == 0 || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF)
            return i;
    }
    return -1;
}

// The cell as the column stores it; an empty QVariant with *reason when it cannot.
QVariant columnValue(const Target &t, const QString &cell, QString *reason)
{
    // Memo columns keep the cell untouched, with any surrounding spaces. Every other kind is
    // checked and stored trimmed, so spaces around a code never count.
    const QString stored = t.def->kind == ColumnKind::Memo ? cell : cell.trimmed();
    // For "a", NUL, "b" at is 1, so the message names character 2 as U+0000, written as four
    // zero-padded hex digits.
    if (const qsizetype at = unstorable(stored); at >= 0) {
        *reason = QStringLiteral("%1 的第 %2 个字符(U+%3)不能保存")
                      .arg(t.caption)
                      .arg(at + 1)
                      .arg(stored[at].unicode(), 4, 16, QLatin1Char('0'));
        return {};
    }
    switch (t.def->kind) {
    case ColumnKind::Memo:
        return cell;
    case ColumnKind::DateTime: {
        const QString s = cell.trimmed();
        if (s.isEmpty())
            return QVariant(QMetaType::fromType<QDateTime>());
        const QVariant d = parseDate(s);
        // The refusal is signalled only through *reason; row() tests reason, not the returned
        // QVariant.
        if (!d.isValid())
            *reason = QStringLiteral("%1 \"%2\" 不是日期").arg(t.caption, s);
        return d;
    }
    default: {
        // A width of 0 or less means no limit. The plain UTF-16 length is tested first, so
        // TextLimit::count runs only for texts that may be too long, and the row is refused only
        // when count also exceeds width.
        const QString s = cell.trimmed();
        // Cut texts would lose what the sheet holds, so an over-long text refuses the row.
        if (t.def->width > 0 && s.size() > t.def->width && TextLimit::count(s) > t.def->width) {
            *reason = QStringLiteral("%1 超过 %2 个字符").arg(t.caption).arg(t.def->width);
            return {};
        }
        return s;
    }
    }
}

// Codes folded as every database folds them (ASCII letters). Where a database also folds other
// letters, the insert is refused and the row is still reported as a repeated code.
QString codeKey(const QString &code)
{
    // Only A–Z are lowered, one UTF-16 unit at a time: "AB-01" and "ab-01" give one key, while "É"
    // and "é" stay two.
    QString out = code;
    for (QChar &c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

// One statement prepared for the whole sheet and the existing codes read once, so that a
// row costs its own insert and nothing more.
class Importer
{
public:
    // Only mappings to known, non-identity, non-tracking columns become targets, in mapping order.
    // m_columns lists their schema names, and column() appends F_User, AddDate and pinyin when the
    // sheet does not map them. Every index into m_values follows m_columns.
    Importer(Database &db, const QStringList &headers, const QList<Mapping> &mappings,
             const QString &operatorName, bool trial)
        : m_db(db), m_insert(db), m_history(db), m_operator(operatorName), m_trial(trial)
    {
        for (const Mapping &m : mappings)
            if (const ColumnDef *def = columnDef(m.column);
                def && def->kind != ColumnKind::Identity &&
                !Schema::isTracking(QLatin1String(def->name)))
                m_targets << Target{headerIndex(headers, m.header), def, m.header};
        for (const Target &t : m_targets)
            m_columns << QLatin1String(t.def->name);
        // m_code and m_company are taken before column() appends anything, so they are also
        // indexes into m_targets; each is -1 when unmapped.
        m_code = int(m_columns.indexOf(QStringLiteral("CustCode")));
        m_company = int(m_columns.indexOf(QStringLiteral("Company")));
        m_user = column(QStringLiteral("F_User"));
        m_addDate = column(QStringLiteral("AddDate"));
        // When the sheet maps pinyin itself (compared with case), m_pinyin stays -1 and the
        // sheet's value is kept. Otherwise a pinyin column is appended and filled from the company
        // value on every row.
        m_pinyin =
            m_columns.contains(QStringLiteral("pinyin")) ? -1 : column(QStringLiteral("pinyin"));
        // One slot per column, defaulted ones included; row() rewrites every slot each time.
        m_values.resize(m_columns.size());
    }

    // QList::value gives a default Target, with sheetColumn -1, when m_code is -1, so the Outcome
    // then carries -1.
    int codeColumn() const { return m_targets.value(m_code).sheetColumn; }
    int nameColumn() const { return m_targets.value(m_company).sheetColumn; }

    // Must succeed before row(). It fills m_codes from every existing code, folded by codeKey, and
    // prepares the insert. On any failure *error holds the database's message.
    bool prepare(QString *error)
    {
        QSqlQuery codes = m_db.query(QStringLiteral("SELECT CustCode FROM Custom"));
        if (!codes.isActive()) {
            *error = m_db.lastError();
            return false;
        }
        while (codes.next())
            m_codes.insert(codeKey(codes.value(0).toString()));
        // One placeholder per column keeps the statement and m_values aligned: three mapped
        // columns plus F_User, AddDate and pinyin give six "?".
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        // Column names come from the schema, never from the mapping's text.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(kTable, m_columns.join(QStringLiteral(", ")),
                                     marks.join(QStringLiteral(", ")));
        if (!m_insert.prepare(sql)) {
            *error = m_insert.error();
            return false;
        }
        // Each imported customer leaves one history entry, in its row's transaction.
        m_logged = ChangeLog::records(m_db, kTable);
        if (m_logged &&
            !m_insert.prepareFollowing(ChangeLog::addedRowStatement(
                m_db, kTable, QStringLiteral("CustID"), QStringLiteral("从Excel导入")))) {
            *error = m_insert.error();
            return false;
        }
        return true;
    }

    // One data row into a customer; the reason of a refusal in *reason.
    bool row(const QStringList &cells, QString *reason)
    {
        for (qsizetype i = 0; i < m_targets.size(); ++i) {
            // Stops at the first column that sets a reason, so a row reports one problem only: the
            // leftmost in mapping order.
            m_values[i] = columnValue(m_targets[i], cells.value(m_targets[i].sheetColumn), reason);
            if (!reason->isEmpty())
                return false;
        }
        // The columns the sheet does not give are filled anew for every row.
        for (qsizetype i = m_targets.size(); i < m_values.size(); ++i)
            m_values[i] = QVariant();
        // Values are already converted here, so for non-memo columns a cell of only spaces counts
        // as empty.
        const QString code = m_values[m_code].toString();
        if (code.isEmpty()) {
            *reason = QStringLiteral("客户编号不能为空!");
            return false;
        }
        if (m_values[m_company].toString().isEmpty()) {
            *reason = QStringLiteral("客户名称不能为空!");
            return false;
        }
        // Testing m_codes first refuses repeats of the table's codes, and of codes earlier in the
        // same sheet, without a database round trip.
        const QString key = codeKey(code);
        if (m_codes.contains(key)) {
            *reason = QStringLiteral("客户编号有重复!");
            return false;
        }
        addDefaults();
        if (!insert(reason))
            return false;
        // Added only after a successful insert, also in a trial, so a trial still reports codes
        // repeated within the sheet.
        m_codes.insert(key);
        return true;
    }

private:
    // Index of name in m_columns, appending it when absent; used only in the constructor, before
    // m_values is sized.
    int column(const QString &name)
    {
        const qsizetype i = m_columns.indexOf(name);
        if (i >= 0)
            return int(i);
        m_columns << name;
        return int(m_columns.size() - 1);
    }

    // The editor's values for a new customer where the sheet gives none.
    void addDefaults()
    {
        // F_User falls back to the operator's name when the sheet gives none or an empty text.
        if (m_values[m_user].toString().isEmpty())
            m_values[m_user] = m_operator;
        // An unmapped AddDate slot was reset to an empty QVariant, which counts as null, so it
        // always gets Clock::now().
        if (m_values[m_addDate].isNull())
            m_values[m_addDate] = Clock::now();
        // Runs for every row whenever the constructor appended the column, overwriting the slot
        // row() reset.
        if (m_pinyin >= 0)
            m_values[m_pinyin] = PinyinInitials(m_values[m_company].toString());
    }

    bool insert(QString *reason)
    {
        // The third argument carries the change log's values only when m_logged, matching the
        // statement prepared in prepare().
        if (m_insert.runAlone(m_values, !m_trial,
                              m_logged ? m_history.addedRowValues() : QVariantList()))
            return true;
        *reason = m_insert.error();
        // After the rollback, so PostgreSQL answers the question.
        if (codeExists(m_values[m_code].toString()))
            *reason = QStringLiteral("客户编号有重复!");
        return false;
    }

    // Compares CustCode without case on the database side through equalsNoCase, catching repeats
    // that codeKey's ASCII folding missed.
    bool codeExists(const QString &code)
    {
        return m_db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE ") +
                              m_db.equalsNoCase(QStringLiteral("CustCode")),
                          {code})
                   .toInt() > 0;
    }

    Database &m_db;
    RowStatement m_insert;
    ChangeLog m_history;
    bool m_logged = false;
    QString m_operator;
    bool m_trial;
    QList<Target> m_targets;
    QStringList m_columns; // the mapped columns, then the defaulted ones
    QVariantList m_values;
    int m_code = -1, m_company = -1, m_user = -1, m_addDate = -1, m_pinyin = -1;
    QSet<QString> m_codes;
};

} // namespace

QString headerKey(const QString &header)
{
    return TextLimit::cut(header.trimmed(), kHeaderWidth);
}

namespace {

// The names a header may carry for a mapping row: the caption the grid shows for the column,
// the mapping's own display name, the column name.
QStringList namesOf(Database &db, const QString &target, const QString &column,
                    const QString &displayName)
{
    // Captions from T_FieldShow come first, so a header equal to the grid's caption wins over one
    // equal to the display name or column name. Empty names are removed so they never match an
    // empty header.
    QStringList out;
    const auto captions =
        db.rows(QStringLiteral("SELECT Name FROM T_FieldShow WHERE ") +
                    db.equalsNoCase(QStringLiteral("TableName")) + QStringLiteral(" AND ") +
                    db.equalsNoCase(QStringLiteral("Field")),
                {target, column});
    for (const QVariantList &r : captions)
        out << r.value(0).toString().trimmed();
    out << displayName.trimmed() << column.trimmed();
    out.removeAll(QString());
    return out;
}

} // namespace

QStringList prefilledHeaders(Database &db, const QString &target, const QStringList &headers,
                             const QList<QPair<QString, QString>> &rows)
{
    // The result has one entry per mapping row: a header key, an empty string when the header at
    // its position went elsewhere, or a null string for a row beyond the sheet's last column. The
    // position pass stops at the shorter list and never takes an empty header or
    // FailedRows::kReasonHeader.
    QStringList keys;
    for (const QString &h : headers)
        keys << headerKey(h);
    // Example: rows CustCode, Company, Tel, and headers Company, X, where only Company matches by
    // name. The name pass gives row 1 header 0. The position pass gives row 0 an empty string,
    // since header 0 is claimed. Row 2 has no header at its position and stays null.
    QStringList out(rows.size());
    // claimed keeps each header for at most one mapping row: the first one that names it.
    QList<bool> claimed(keys.size(), false);
    // By name first ...
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (const QString &name : namesOf(db, target, rows[i].first, rows[i].second)) {
            const int at = headerIndex(keys, name);
            // When a header is already claimed by an earlier row, this row's next name is tried.
            if (at >= 0 && !claimed[at]) {
                out[i] = keys[at];
                claimed[at] = true;
                break;
            }
        }
    }
    // ... then by position, with headers nobody claimed by name.
    for (qsizetype i = 0; i < rows.size() && i < keys.size(); ++i)
        if (out[i].isNull() && !claimed[i] && !keys[i].isEmpty() &&
            keys[i] != FailedRows::kReasonHeader)
            out[i] = keys[i];
        else if (out[i].isNull())
            out[i] = QLatin1String(""); // a header of this position went to another field
    return out;
}

bool prefill(Database &db, const QString &target, const QStringList &headers, QString *error)
{
    // Mapping rows for the target in ImportID order; chosen[i] lines up with ids[i] because
    // prefilledHeaders receives the rows in this same order.
    const auto ids = db.rows(QStringLiteral("SELECT ImportID, S_Field, FieldName FROM T_Import "
                                            "WHERE ") +
                                 db.equalsNoCase(QStringLiteral("tablename")) +
                                 QStringLiteral(" ORDER BY ImportID"),
                             {target});
    QList<QPair<QString, QString>> rows;
    for (const QVariantList &r : ids)
        rows << qMakePair(r.value(1).toString(), r.value(2).toString());
    const QStringList chosen = prefilledHeaders(db, target, headers, rows);
    // All updates share one transaction; a failed update returns before commit, so the earlier
    // updates stay uncommitted.
    Transaction tx(db);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // An empty string, unlike null, is written and clears F_Field, so activeMappings then
        // skips that row.
        if (chosen[i].isNull())
            continue; // beyond the sheet's columns: kept from an earlier import
        if (!db.exec(QStringLiteral("UPDATE T_Import SET F_Field = ? WHERE ImportID = ?"),
                     {chosen[i], ids[i].value(0)})) {
            *error = db.lastError();
            return false;
        }
    }
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

QList<Mapping> activeMappings(Database &db, const QString &target)
{
    QList<Mapping> out;
    const auto rows = db.rows(QStringLiteral("SELECT F_Field, S_Field FROM T_Import WHERE ") +
                                  db.equalsNoCase(QStringLiteral("tablename")) +
                                  QStringLiteral(" ORDER BY ImportID"),
                              {target});
    for (const QVariantList &r : rows) {
        const QString header = r.value(0).toString().trimmed();
        // Header and column are trimmed; a blank F_Field means the field is not imported.
        if (!header.isEmpty())
            out << Mapping{header, r.value(1).toString().trimmed()};
    }
    return out;
}

std::optional<QString> checkMappings(const QList<Mapping> &mappings)
{
    // Checks run in this order, and only the first failing one is reported: too many mappings,
    // columns that cannot be filled, columns mapped twice, then the two required columns.
    if (mappings.size() > kMaxMappings)
        return QStringLiteral("一次最多导入 %1 个字段,现有 %2 个字段映射了Excel字段名称,"
                              "请先清除多余的映射.")
            .arg(kMaxMappings)
            .arg(mappings.size());
    QStringList unknown, twice;
    QSet<QString> seen;
    for (const Mapping &m : mappings) {
        const ColumnDef *def = columnDef(m.column);
        if (!def || def->kind == ColumnKind::Identity ||
            Schema::isTracking(QLatin1String(def->name))) {
            // Unfillable columns are listed by the mapping's text, repeated ones by schema name; a
            // name mapped three times appears twice in the list.
            unknown << m.column;
            continue;
        }
        const QString name = QLatin1String(def->name);
        if (seen.contains(name))
            twice << name;
        seen.insert(name);
    }
    if (!unknown.isEmpty())
        return QStringLiteral("以下数据库字段不是客户资料的字段,不能导入:\n%1")
            .arg(unknown.join(QStringLiteral(", ")));
    if (!twice.isEmpty())
        return QStringLiteral("以下数据库字段映射了多次,请只保留一项:\n%1")
            .arg(twice.join(QStringLiteral(", ")));
    // Tested on schema names gathered above, so only mappings that passed the column checks count.
    if (!seen.contains(QStringLiteral("CustCode")) || !seen.contains(QStringLiteral("Company")))
        return QStringLiteral("字段映射中必须有客户代码和客户名称.");
    return std::nullopt;
}

// missingHeaders and presentMappings split the mappings by the same headerIndex test, so each
// mapping lands in exactly one of them.
QStringList missingHeaders(const QList<Mapping> &mappings, const QStringList &headers)
{
    QStringList out;
    for (const Mapping &m : mappings)
        if (headerIndex(headers, m.header) < 0)
            out << m.header;
    return out;
}

QList<Mapping> presentMappings(const QList<Mapping> &mappings, const QStringList &headers)
{
    QList<Mapping> out;
    for (const Mapping &m : mappings)
        if (headerIndex(headers, m.header) >= 0)
            out << m;
    return out;
}

namespace {

// A row cut by a lost connection is tried up to six times, the first try and five repeats; after
// the sixth it counts as failed with the last reason.
constexpr int kRowRetries = 5;
constexpr int kWaitStepMs = 200;
// Without a progress display nobody can stop the wait: it ends after this long.
constexpr int kUnattendedWaitMs = 60000;

// connectionBefore is reconnections() read just before the row, so a reconnect during the row
// counts as a loss even when the connection looks fine now.
bool cutByLoss(const Database &db, int connectionBefore)
{
    return db.isConnectionLost() || db.reconnections() != connectionBefore;
}

// Until the connection is back; false when 取消 was pressed (or, unattended, it stayed away).
bool waitForConnection(Database &db, const std::function<bool(int)> &progress, int done)
{
    // With a progress callback, each failed restore asks it, with done unchanged, whether to go
    // on, and there is no time limit. Without one, the wait gives up after kUnattendedWaitMs.
    // Restore is tried every kWaitStepMs.
    QElapsedTimer waited;
    waited.start();
    while (!db.restore()) {
        if (progress ? !progress(done) : waited.elapsed() > kUnattendedWaitMs)
            return false;
        QThread::msleep(kWaitStepMs);
    }
    return true;
}

} // namespace

Outcome run(Database &db, const QStringList &headers, const RowFeed &rows, int total,
            const QList<Mapping> &mappings, const QString &operatorName, const Options &options)
{
    Outcome out;
    out.trial = options.trial;
    Importer importer(db, headers, mappings, operatorName, options.trial);
    // Copied before prepare(), so an Outcome that reports an error still carries both columns.
    out.codeColumn = importer.codeColumn();
    out.nameColumn = importer.nameColumn();
    QString error;
    if (!importer.prepare(&error)) {
        out.error = error;
        return out;
    }
    int done = 0;
    // Called once per sheet row by the feed; returning false stops the feed. done counts rows
    // handled, so it is also the 0-based index stored in each Failure.
    const auto each = [&](int sheetRow, const QStringList &cells) {
        for (int retries = 0;; ++retries) {
            QString reason;
            const int connection = db.reconnections();
            // The reconnection count is read before each try, so cutByLoss sees only reconnections
            // during that try.
            const bool stored = importer.row(cells, &reason);
            if (!stored && cutByLoss(db, connection) && retries < kRowRetries) {
                // The row failed because the connection went: wait for it and do it again.
                if (waitForConnection(db, options.progress, done))
                    continue;
                out.cancelled = true;
                // The row being retried is not yet counted in done, so notDone includes it: with
                // 10 rows and 3 done, 7 are not done. A negative total means the row count is
                // unknown, and notDone is 0.
                out.notDone = total < 0 ? 0 : total - done;
                return false;
            }
            if (stored) {
                ++out.succeeded;
            } else {
                ++out.failed;
                out.failures << QStringLiteral("第 %1 行: %2").arg(sheetRow).arg(reason);
                out.failedRows << Failure{done, reason, sheetRow, cells};
            }
            break;
        }
        ++done;
        if (options.progress && !options.progress(done)) {
            // Cancelling after the last row does not mark the import cancelled: with total 10 and
            // done 10, cancelled stays false. A negative total always counts as cancelled.
            out.cancelled = total < 0 || done < total;
            out.notDone = total < 0 ? 0 : total - done;
            return false;
        }
        return true;
    };
    // A read failure of the feed is kept apart from row failures; counts gathered before it stay
    // in the Outcome.
    if (!rows(each, &error))
        out.readError = error;
    return out;
}

Outcome run(Database &db, const SheetData &sheet, const QList<Mapping> &mappings,
            const QString &operatorName, const Options &options)
{
    // Never reports a read error: a false from each only ends the loop early, and the feed still
    // returns true.
    const RowFeed feed = [&sheet](const auto &each, QString *) {
        for (int i = 0; i < sheet.rows.size(); ++i)
            if (!each(sheet.sheetRow(i), sheet.rows[i]))
                break;
        return true;
    };
    Outcome out =
        run(db, sheet.headers, feed, int(sheet.rows.size()), mappings, operatorName, options);
    // Only SheetData knows the blank rows, so they are added after run has counted the others.
    out.blankRows = sheet.blankRows;
    return out;
}

Outcome importRows(Database &db, const SheetData &sheet, const QList<Mapping> &mappings,
                   const QString &operatorName, const std::function<void(int)> &progress)
{
    Options options;
    // The wrapper always answers true, so this path can neither be cancelled nor stopped during a
    // connection wait. Without a progress callback, the unattended limit applies instead.
    if (progress)
        options.progress = [&progress](int done) {
            progress(done);
            return true;
        };
    return run(db, sheet, mappings, operatorName, options);
}

QString doneMessage(const Outcome &outcome)
{
    QString out;
    // The first of error, readError, trial and cancelled decides the message. A cancelled trial
    // still reads as a finished trial, and the blank-row count is added only to the last three
    // forms.
    if (!outcome.error.isEmpty())
        return QStringLiteral("导入没有开始:%1").arg(outcome.error);
    if (!outcome.readError.isEmpty())
        return QStringLiteral("读取工作表时出错,导入已中止:%1。已导入成功 %2 条,导入失败 %3 条,"
                              "其后的行没有导入")
            .arg(outcome.readError)
            .arg(outcome.succeeded)
            .arg(outcome.failed);
    if (outcome.trial)
        out = QStringLiteral("试导入完成,没有写入任何数据:可以导入 %1 条,导入失败 %2 条")
                  .arg(outcome.succeeded)
                  .arg(outcome.failed);
    else if (outcome.cancelled)
        out = QStringLiteral("导入已取消,导入成功 %1 条,导入失败 %2 条,未导入 %3 条")
                  .arg(outcome.succeeded)
                  .arg(outcome.failed)
                  .arg(outcome.notDone);
    else
        out = QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条")
                  .arg(outcome.succeeded)
                  .arg(outcome.failed);
    if (outcome.blankRows > 0)
        out += QStringLiteral(",空行 %1 条").arg(outcome.blankRows);
    return out;
}

} // namespace CustomerImport
