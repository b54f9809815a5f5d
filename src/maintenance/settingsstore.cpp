/*
 * Reads and writes the single-row settings tables (T_SoftInfo, Info) and the custom field captions
 * in T_FieldShow. Single-row saves go through writeSingleRow, which notes the change in a
 * ChangeLog and writes history and data in one transaction. The caption save runs six updates in
 * one transaction without history.
 */
#include "settingsstore.h"

#include "model/changelog.h"
#include "model/database.h"

namespace {

QString fieldName(int i)
{
    // Zero-based index to column name: 0 gives "field1", 5 gives "field6".
    return QStringLiteral("field%1").arg(i + 1);
}

// Updates the one settings row of `table`, or adds it when the table has none; the history
// knows the row by the key "1" (there is only the one).
bool writeSingleRow(Database &db, const QString &table, const QStringList &columns,
                    const QVariantList &values)
{
    Transaction tx(db);
    // An unreadable count must not pass for an empty table: a second row would follow.
    const QVariant rows = db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    if (!tx.ok() || !rows.isValid())
        return false;
    ChangeLog log(db);
    QString why;
    bool ok = false;
    // An existing row: changing() notes the fields that differ, then the UPDATE has no WHERE
    // because the table holds only the one row.
    if (rows.toInt() > 0) {
        ok = log.changing(table, QStringLiteral("1"), 1, columns, values, &why) &&
             db.exec(QStringLiteral("UPDATE %1 SET %2 = ?")
                         .arg(table, columns.join(QStringLiteral(" = ?, "))),
                     values);
    } else {
        // A new row is one "新增" entry keyed 1; its values are not listed field by field.
        log.added(table, 1);
        const QString marks =
            QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        ok = db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), marks),
                     values);
    }
    // History is written after the data and before commit; any false leaves the transaction
    // uncommitted.
    return ok && log.write(&why) && tx.commit();
}

} // namespace

namespace SettingsStore {

QStringList customFieldNames(Database &db)
{
    // Six empty slots, so the result always has six entries, index i holding field(i+1), even when
    // no row names one.
    QStringList names(6);
    const QString sql = QStringLiteral("SELECT Field, Name FROM T_FieldShow WHERE %1 ORDER BY ID")
                            .arg(db.equalsNoCase(QStringLiteral("TableName")));
    for (const QVariantList &row : db.rows(sql, {QStringLiteral("custom")})) {
        // Trimmed and lower-cased, so " Field3 " matches field3; a later row for the same field
        // overwrites an earlier one's name.
        const QString field = row.value(0).toString().trimmed().toLower();
        for (int i = 0; i < 6; ++i)
            if (field == fieldName(i))
                names[i] = row.value(1).toString();
    }
    return names;
}

bool saveCustomFieldNames(Database &db, const QStringList &names)
{
    const QString sql = QStringLiteral("UPDATE T_FieldShow SET Name = ? WHERE %1")
                            .arg(db.equalsNoCase(QStringLiteral("Field")));
    Transaction tx(db);
    // Missing names become empty captions: with two names given, field3 to field6 are cleared.
    for (int i = 0; i < 6; ++i)
        if (!db.exec(sql, {names.value(i, QStringLiteral("")), fieldName(i)}))
            return false;
    return tx.commit();
}

QString programName(Database &db)
{
    return db.value(QStringLiteral("SELECT SoftName FROM T_SoftInfo")).toString();
}

bool saveProgramName(Database &db, const QString &name)
{
    return writeSingleRow(db, QStringLiteral("T_SoftInfo"), {QStringLiteral("SoftName")},
                          {name.trimmed()});
}

CompanyInfo companyInfo(Database &db)
{
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT company, regname, address, postcode, tel, fax FROM Info"));
    // No Info row yet gives a CompanyInfo with every field empty.
    if (rows.isEmpty())
        return {};
    const QVariantList &r = rows.first();
    return {r[0].toString(), r[1].toString(), r[2].toString(),
            r[3].toString(), r[4].toString(), r[5].toString()};
}

bool saveCompanyInfo(Database &db, const CompanyInfo &info)
{
    const QStringList columns{QStringLiteral("company"), QStringLiteral("regname"),
                              QStringLiteral("address"), QStringLiteral("fax"),
                              QStringLiteral("tel"),     QStringLiteral("postcode")};
    // The values follow the columns' order, not the struct's: fax, tel, then postcode.
    return writeSingleRow(db, QStringLiteral("Info"), columns,
                          {info.company.trimmed(), info.regname.trimmed(), info.address.trimmed(),
                           info.fax.trimmed(), info.tel.trimmed(), info.postcode.trimmed()});
}

} // namespace SettingsStore
