#pragma once

#include <QDialog>
#include <QList>

class Database;
class QLineEdit;

// "公司信息": the user company's own name and contact data.
class TFrm_Softinfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Softinfo(Database &db, QWidget *parent = nullptr);
    // "确定(&Y)": stores the boxes trimmed and closes; stays open when the write fails.
    bool save();

private:
    Database &m_db;
    QList<QLineEdit *> m_boxes; // company, regname, address, postcode, tel, fax
};
