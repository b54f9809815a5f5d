#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// The history of changes ("修改记录"): who changed which field of which record, when and on
// which workstation. Entries are gathered while a unit of work runs and written by write() in
// the same transaction, so a unit rolled back leaves no history either.
//
// An edit is one entry per field whose stored text changes; an added record is one entry
// (its values are the record itself); a deleted record is one entry per field it held. The
// change-tracking columns (RowVersion, ChangedBy, ChangedAt) are never entries.
class ChangeLog
{
public:
    inline static const QString kTable = QStringLiteral("T_ChangeLog");
    inline static const QString kAdded = QStringLiteral("新增");
    inline static const QString kChanged = QStringLiteral("修改");
    inline static const QString kDeleted = QStringLiteral("删除");
    // Rows written by one statement.
    static constexpr int kBatch = 40;

    explicit ChangeLog(Database &db);

    // True when changes to `table` are recorded over this connection: not the history itself
    // and not the screens' own settings (column layouts, the import mapping).
    static bool records(const Database &db, const QString &table);
    // The column that ties a table's records to their owner's history (a cargo line's bill
    // code); empty when they stand alone.
    static QString parentColumn(const QString &table);
    // The table whose records are shown with an owner's history (a bill's cargo lines).
    static QString childTable(const QString &table);
    // A stored value as the history shows it: numbers without trailing zeros, dates as
    // "yyyy-MM-dd HH:mm:ss" (the date alone at midnight), flags 0/1, nothing for null.
    static QString text(const QString &table, const QString &field, const QVariant &value);

    void added(const QString &table, const QVariant &key, const QVariant &parent = {});
    // Noted only when the value's text changes; tracking columns are skipped.
    void changed(const QString &table, const QVariant &key, const QVariant &parent,
                 const QString &field, const QVariant &before, const QVariant &after);
    // Before a direct UPDATE of the record `key`: reads its stored `columns` and notes those
    // whose new value (in `values`, same order) differs. False with *error when it cannot read.
    bool changing(const QString &table, const QString &keyField, const QVariant &key,
                  const QStringList &columns, const QVariantList &values, QString *error);
    // Before a DELETE: reads the rows `where` selects and notes every field each holds.
    bool deleting(const QString &table, const QString &keyField, const QString &where,
                  const QVariantList &params, QString *error);

    // For rows inserted one statement each (the customer import): the statement of one "新增"
    // entry for the row the connection inserted last into `table` (numbered by its identity
    // column `keyField`) with `note` as its new value, and that statement's values.
    static QString addedRowStatement(const Database &db, const QString &table,
                                     const QString &keyField, const QString &note);
    QVariantList addedRowValues() const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    int size() const { return m_entries.size(); }
    // Writes the entries gathered (kBatch rows a statement, one prepared statement for the full
    // batches) and forgets them. Run it inside the change's transaction.
    bool write(QString *error);

    // The statement of a record's history (with its cargo lines' for a bill), newest first;
    // its parameters come from historyParameters().
    static QString historyStatement();
    static QVariantList historyParameters(const QString &table, const QVariant &key);
    // Deletes the entries written before `day`. On PostgreSQL with server rights this goes
    // through the server, which refuses anybody but an administrator. *removed: how many.
    static bool clearBefore(Database &db, const QDate &day, int *removed, QString *error);

private:
    struct Entry
    {
        QDateTime when;
        QString table;
        QString key;
        QString parent;
        QString action;
        QString field;
        QString before;
        QString after;
    };
    bool bindBatch(class QSqlQuery &q, int first, int count) const;
    // One time for the whole unit, read at its first entry.
    const QDateTime &when();

    Database &m_db;
    QString m_operator;
    QString m_workstation;
    QDateTime m_when;
    QList<Entry> m_entries;
};
