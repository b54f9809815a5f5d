#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrm_Data;

// The login dialog: an active operator's name from the list and his password. On a database
// server with the operators' roles the server checks the password: the dialog connects as
// the operator's own role, and an operator without a password sets one first.
class TFrm_Login : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto kTitle = u"澜舟国际物流信息管理K7系统";

    explicit TFrm_Login(TFrm_Data &data, QWidget *parent = nullptr);

    bool succeeded() const { return m_success; }
    // "取消" ends the program, also when logging in again.
    bool exitRequested() const { return m_exit; }

    // An administrator's login on a server database without the operators' roles sets them
    // up (the program turns this on; tests that log in leave the server alone).
    void setServerUpgrade(bool on) { m_serverUpgrade = on; }

    // Fills the list and restores the remembered position (done on show).
    void prepare();
    void tryLogin();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rememberPosition();
    void tryLocalLogin(const QString &name, const QString &typed);
    void tryServerLogin(const QString &name, const QString &typed);
    void succeed(const QString &name, int permit);
    // An administrator's first login on a server database of an older version sets up the
    // operators' roles and rights there.
    void upgradeServer(const QString &name, const QString &typed);

    TFrm_Data &m_data;
    QLabel *m_image;
    QComboBox *m_user;
    QLineEdit *m_pass;
    QPushButton *m_ok;
    QPushButton *m_exitButton;
    bool m_success = false;
    bool m_exit = false;
    bool m_prepared = false;
    bool m_serverRoles = false;
    bool m_serverUpgrade = false;
};
