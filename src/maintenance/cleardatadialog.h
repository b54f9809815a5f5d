#pragma once

#include <QDialog>

class Database;
class QListWidget;

// "数据初始化": the offered clearing actions, all ticked, and "清除(&C)".
class TFrm_ClearData : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_ClearData(Database &db, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // "清除(&C)": asks first; true when the ticked actions ran and were committed.
    bool clear();

private:
    Database &m_db;
    QListWidget *m_list;
};
