#pragma once

#include <QDialog>

class QLineEdit;
class TFrm_Data;

// "修改我的登录密码": the logged-in operator changes his own password. The new one is stored
// hashed and counts from the next login.
class TFrm_ChangePass : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_ChangePass(TFrm_Data &data, QWidget *parent = nullptr);

    // What "确定" does; true when the password was changed (the dialog then closes).
    bool confirm();

private:
    TFrm_Data &m_data;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_old = nullptr;
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
};
