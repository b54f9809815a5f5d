#pragma once

#include <QDialog>
#include <QList>

class Database;
class QLineEdit;

// "自定义选项": the display names of the customer table's six free text columns.
class TFrm_option : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_option(Database &db, QWidget *parent = nullptr);
    // "确定(&S)": stores the six names; the dialog stays open.
    bool save();

private:
    Database &m_db;
    QList<QLineEdit *> m_boxes;
};
