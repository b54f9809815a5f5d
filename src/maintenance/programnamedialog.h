#pragma once

#include <QDialog>

class Database;
class QLineEdit;

// "选项设置": the program name of the main window's title.
class Tfrm_optionsetup : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrm_optionsetup(Database &db, QWidget *parent = nullptr);
    // "保存(&S)": stores the name trimmed; the dialog stays open.
    bool save();

signals:
    void saved();

private:
    Database &m_db;
    QLineEdit *m_name;
};
