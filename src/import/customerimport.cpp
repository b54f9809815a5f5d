#include "customerimport.h"

#include "clock.h"
#include "database.h"
#include "pinyin.h"
#include "schema.h"
#include "textlimit.h"

#include <QDateTime>
#include <QSet>

namespace CustomerImport {

namespace {

const QString kTable = QStringLiteral("Custom");
constexpr int kHeaderWidth = 50; // T_Import.F_Field

const ColumnDef *columnDef(const QString &name)
{
    const TableDef *t = Schema::table(kTable);
    for (const ColumnDef &c : t->columns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

int headerIndex(const QStringList &headers, const QString &header)
{
    for (int i = 0; i < headers.size(); ++i)
        if (headerKey(headers[i]).compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Dates as a sheet shows them, and the forms people type.
QVariant parseDate(const QString &text)
{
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
    int sheetColumn;
    const ColumnDef *def;
    QString caption; // the sheet's header, for the operator
};

struct Row
{
    QStringList columns;
    QVariantList values;

    // Sets the column's value, adding the column when the row lacks it.
    void put(const QString &column, const QVariant &value)
    {
        const qsizetype i = columns.indexOf(column);
        if (i >= 0) {
            values[i] = value;
            return;
        }
        columns << column;
        values << value;
    }
    QVariant get(const QString &column) const
    {
        const qsizetype i = columns.indexOf(column);
        return i < 0 ? QVariant() : values[i];
    }
};

// The cell as the column stores it; an empty QVariant with *reason when it cannot.
QVariant columnValue(const Target &t, const QString &cell, QString *reason)
{
    switch (t.def->kind) {
    case ColumnKind::Memo:
        return cell;
    case ColumnKind::DateTime: {
        const QString s = cell.trimmed();
        if (s.isEmpty())
            return QVariant(QMetaType::fromType<QDateTime>());
        const QVariant d = parseDate(s);
        if (!d.isValid())
            *reason = QStringLiteral("%1 \"%2\" 不是日期").arg(t.caption, s);
        return d;
    }
    default: {
        const QString s = cell.trimmed();
        // Cut texts would lose what the sheet holds, so an over-long text refuses the row.
        if (t.def->width > 0 && s.toUcs4().size() > t.def->width) {
            *reason = QStringLiteral("%1 超过 %2 个字符").arg(t.caption).arg(t.def->width);
            return {};
        }
        return s;
    }
    }
}

// The editor's values for a new customer where the sheet gives none.
void addDefaults(Row &row, const QString &operatorName)
{
    if (row.get(QStringLiteral("F_User")).toString().isEmpty())
        row.put(QStringLiteral("F_User"), operatorName);
    if (row.get(QStringLiteral("AddDate")).isNull())
        row.put(QStringLiteral("AddDate"), Clock::now());
    if (!row.columns.contains(QStringLiteral("pinyin")))
        row.put(QStringLiteral("pinyin"),
                PinyinInitials(row.get(QStringLiteral("Company")).toString()));
}

bool insert(Database &db, const Row &row, QString *error)
{
    QStringList marks;
    for (qsizetype i = 0; i < row.columns.size(); ++i)
        marks << QStringLiteral("?");
    // Column names come from the schema, never from the mapping's text.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(kTable, row.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    Transaction tx(db);
    if (!tx.ok() || !db.exec(sql, row.values) || !tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

bool codeExists(Database &db, const QString &code)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE ") +
                        db.equalsNoCase(QStringLiteral("CustCode")),
                    {code})
               .toInt() > 0;
}

// One data row into a customer; the reason of a refusal in *reason.
bool importRow(Database &db, const QList<Target> &targets, const QStringList &cells,
               const QString &operatorName, QString *reason)
{
    Row row;
    for (const Target &t : targets) {
        const QVariant v = columnValue(t, cells.value(t.sheetColumn), reason);
        if (!reason->isEmpty())
            return false;
        row.put(QLatin1String(t.def->name), v);
    }
    const QString code = row.get(QStringLiteral("CustCode")).toString();
    if (code.isEmpty()) {
        *reason = QStringLiteral("客户编号不能为空!");
        return false;
    }
    if (row.get(QStringLiteral("Company")).toString().isEmpty()) {
        *reason = QStringLiteral("客户名称不能为空!");
        return false;
    }
    addDefaults(row, operatorName);
    QString error;
    if (insert(db, row, &error))
        return true;
    // After the rollback, so PostgreSQL answers the question.
    *reason = codeExists(db, code) ? QStringLiteral("客户编号有重复!") : error;
    return false;
}

} // namespace

QString headerKey(const QString &header)
{
    return TextLimit::cut(header.trimmed(), kHeaderWidth);
}

bool prefill(Database &db, const QString &target, const QStringList &headers, QString *error)
{
    const auto ids = db.rows(QStringLiteral("SELECT ImportID FROM T_Import WHERE ") +
                                 db.equalsNoCase(QStringLiteral("tablename")) +
                                 QStringLiteral(" ORDER BY ImportID"),
                             {target});
    Transaction tx(db);
    const qsizetype n = qMin(ids.size(), headers.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!db.exec(QStringLiteral("UPDATE T_Import SET F_Field = ? WHERE ImportID = ?"),
                     {headerKey(headers[i]), ids[i].value(0)})) {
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
        if (!header.isEmpty())
            out << Mapping{header, r.value(1).toString().trimmed()};
    }
    return out;
}

std::optional<QString> checkMappings(const QList<Mapping> &mappings)
{
    if (mappings.size() > kMaxMappings)
        return QStringLiteral("一次最多导入 %1 个字段,现有 %2 个字段映射了Excel字段名称,"
                              "请先清除多余的映射.")
            .arg(kMaxMappings)
            .arg(mappings.size());
    QStringList unknown, twice;
    QSet<QString> seen;
    for (const Mapping &m : mappings) {
        const ColumnDef *def = columnDef(m.column);
        if (!def || def->kind == ColumnKind::Identity) {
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
    if (!seen.contains(QStringLiteral("CustCode")) || !seen.contains(QStringLiteral("Company")))
        return QStringLiteral("字段映射中必须有客户代码和客户名称.");
    return std::nullopt;
}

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

Outcome importRows(Database &db, const SheetData &sheet, const QList<Mapping> &mappings,
                   const QString &operatorName, const std::function<void(int)> &progress)
{
    QList<Target> targets;
    for (const Mapping &m : mappings)
        if (const ColumnDef *def = columnDef(m.column); def && def->kind != ColumnKind::Identity)
            targets << Target{headerIndex(sheet.headers, m.header), def, m.header};
    Outcome out;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        QString reason;
        if (importRow(db, targets, sheet.rows[i], operatorName, &reason)) {
            ++out.succeeded;
        } else {
            ++out.failed;
            out.failures << QStringLiteral("第 %1 行: %2").arg(i + 2).arg(reason);
        }
        if (progress)
            progress(i + 1);
    }
    return out;
}

QString doneMessage(const Outcome &outcome)
{
    return QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条")
        .arg(outcome.succeeded)
        .arg(outcome.failed);
}

} // namespace CustomerImport
