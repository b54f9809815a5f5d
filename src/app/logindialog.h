#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrm_Data;

// The login dialog: an active operator's name from the list and his password.
class TFrm_Login : public QDialog
{
    Q_OBJECT
public:
    static constexpr auto kTitle = u"澜舟国际物流信息管理K7系统";

    explicit TFrm_Login(TFrm_Data &data, QWidget *parent = nullptr);

    bool succeeded() const { return m_success; }
    // "取消" ends the program, also when logging in again.
    bool exitRequested() const { return m_exit; }

    // Fills the list and restores the remembered position (done on show).
    void prepare();
    void tryLogin();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rememberPosition();

    TFrm_Data &m_data;
    QLabel *m_image;
    QComboBox *m_user;
    QLineEdit *m_pass;
    QPushButton *m_ok;
    QPushButton *m_exitButton;
    bool m_success = false;
    bool m_exit = false;
    bool m_prepared = false;
};
