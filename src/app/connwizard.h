#pragma once

#include "model/database.h"

#include <QDialog>

class IniFile;
class QComboBox;
class QLineEdit;

// The connection set-up tool: edits [DBConn] of Config.ini and tests the connection.
class ConnWizard : public QDialog
{
    Q_OBJECT
public:
    explicit ConnWizard(IniFile &ini, QWidget *parent = nullptr);

    DbParams params() const;
    // Empty when the server and port lists go together; else what is wrong.
    QString listProblem() const;
    // Tries the connection and says how it went; true when it opened.
    bool testConnection();
    bool save();

private:
    void updateForDriver();

    IniFile &m_ini;
    QComboBox *m_driver;
    QLineEdit *m_server;
    QLineEdit *m_port;
    QLineEdit *m_database;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_sslMode;
    QLineEdit *m_sslRootCert;
};
