#pragma once

#include <QDialog>
#include <QVariant>

class Database;
class DataGrid;
class RecordSet;

// "修改记录": the history of one record (a bill's with its cargo lines'), newest first, in a
// grid that exports like every other grid.
class TFrm_History : public QDialog
{
    Q_OBJECT
public:
    TFrm_History(Database &db, const QString &table, const QVariant &key, const QString &title,
                 QWidget *parent = nullptr);

    RecordSet *set() const { return m_set; }
    DataGrid *grid() const { return m_grid; }

private:
    RecordSet *m_set;
    DataGrid *m_grid;
};

// Shows the history of the current row of `set` (its update table and key); tells the
// operator when the row is not stored yet.
void showRecordHistory(QWidget *parent, RecordSet &set, const QString &title);
// The same for a record known by its table and key.
void showRecordHistory(QWidget *parent, Database &db, const QString &table, const QVariant &key,
                       const QString &title);
