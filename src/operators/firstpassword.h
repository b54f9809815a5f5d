#pragma once

#include <QDialog>

class QLineEdit;

// The password an operator without one sets at his first login on a database server, which
// refuses empty passwords.
class TFrm_FirstPass : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_FirstPass(const QString &operatorName, QWidget *parent = nullptr);

    // What "确定" does: true when both boxes hold the same password that is not empty.
    bool confirm();
    QString password() const;

private:
    QLineEdit *m_new = nullptr;
    QLineEdit *m_confirm = nullptr;
};
