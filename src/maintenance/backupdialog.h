#pragma once

#include <QDialog>

class IniFile;
class QLineEdit;
class QListWidget;
class QPushButton;
class Database;

// "备份数据库": the file name, the folder and its files, "备份(&B)".
class TFrm_Backup : public QDialog
{
    Q_OBJECT
public:
    TFrm_Backup(Database &db, IniFile &ini, QWidget *parent = nullptr);

    QString folder() const;
    void setFolder(const QString &dir);
    // "备份(&B)": true when the backup was written.
    bool start();

private:
    void chooseFolder();
    void listFiles();

    Database &m_db;
    QLineEdit *m_name;
    QLineEdit *m_folder;
    QListWidget *m_files;
    QPushButton *m_start;
};
