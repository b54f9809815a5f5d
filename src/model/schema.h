#pragma once

#include <QString>
#include <QStringList>

class Database;

// Column kinds as the program uses them; the DDL for each database follows from them.
enum class ColumnKind { Identity, Text, Char, Memo, Money, Float, Int, Bit, DateTime };

struct ColumnDef
{
    const char *name;
    ColumnKind kind;
    int width = 0; // characters, for Text and Char
    // What follows the type in the column's definition ("NOT NULL DEFAULT 1").
    const char *extra = nullptr;
};

struct TableDef
{
    const char *name;
    QList<ColumnDef> columns;
};

namespace Schema {

const QList<TableDef> &tables();
const TableDef *table(const QString &name);
// The most characters a box may take for the column; 0 when unlimited.
int maxLength(const QString &table, const QString &column);
// The column's own spelling, or empty when the table has no such column.
QString column(const QString &table, const QString &column);
// The column's definition, or null when the table has no such column.
const ColumnDef *columnDef(const QString &table, const QString &column);
// The columns the program keeps itself for noticing other workstations' changes (version,
// changed by, changed at): never typed, imported or copied.
bool isTracking(const QString &column);

// Brings the database to the schema this program makes, in one transaction: an empty one gets
// every table, its seed rows and the latest version; one of an older version goes through the
// upgrade steps (SchemaUpgrade); then what is still missing (tables, columns, indexes, views)
// is created. A newer database is refused. False with the reason in *error.
bool provision(Database &db, QString *error);

// Pieces for the upgrade steps, in the caller's transaction.
// Adds the column as the table's definition has it, unless the table has it already.
bool addColumn(Database &db, const QString &table, const QString &column, QString *error);
// The column's definition as CREATE TABLE or ADD COLUMN takes it on this database.
QString columnSql(const Database &db, const ColumnDef &column);
// The table's constraints (after the columns) on this database.
QStringList constraints(const Database &db, const QString &table);
// Creates the table as defined, under another name when `as` is given.
bool createTable(Database &db, const QString &table, QString *error, const QString &as = {});
// Drops the views, which the next provision creates again as defined (PostgreSQL cannot change
// a column's type under a view).
bool dropViews(Database &db, QString *error);
// True when the database holds the program's tables.
bool isProvisioned(Database &db);

} // namespace Schema
