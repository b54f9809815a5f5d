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

// Creates what is missing (tables, columns, indexes, views) and seeds the tables it created.
// Nothing that exists is changed. False with the reason in *error.
bool provision(Database &db, QString *error);
// True when the database holds the program's tables.
bool isProvisioned(Database &db);

} // namespace Schema
