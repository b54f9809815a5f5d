#pragma once

#include <QDialog>

class CurrentOperator;
class Database;
class QDateEdit;

// "清除修改记录": the administrator chooses a date; the history before it is deleted after a
// question whose default answer is No.
class TFrm_ClearHistory : public QDialog
{
    Q_OBJECT
public:
    TFrm_ClearHistory(Database &db, const CurrentOperator &op, QWidget *parent = nullptr);

    // The 清除 button's work: true when entries were cleared.
    bool clear();

private:
    Database &m_db;
    const CurrentOperator &m_op;
    QDateEdit *m_date;
};
