#pragma once

#include <QDialog>

class Database;
class IniFile;
class QComboBox;
class QLineEdit;

// "选项设置": the program name of the main window's title (in the database) and the form
// of capitals every print uses (this workstation's Config.ini).
class Tfrm_optionsetup : public QDialog
{
    Q_OBJECT
public:
    Tfrm_optionsetup(Database &db, IniFile &ini, QWidget *parent = nullptr);
    // "保存(&S)": stores the name trimmed and the form of capitals, both or neither; the
    // dialog stays open.
    bool save();

signals:
    void saved();

private:
    Database &m_db;
    IniFile &m_ini;
    QLineEdit *m_name;
    QComboBox *m_amountForm;
};
