/*
 * Dialog in which the logged-in operator changes his own password: the constructor lays out a
 * read-only name box and three starred boxes, and confirm hands their text to
 * Operators::changePassword. Each result is mapped to a message, and focus moves to the box that
 * needs fixing. Only the Changed result closes the dialog; every other outcome leaves it open for
 * another try.
 */
#include "changepassword.h"

#include "model/datamodule.h"
#include "operatorstore.h"
#include "widgets/passwordbox.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_ChangePass::TFrm_ChangePass(TFrm_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Frm_ChangePass"));
    setWindowTitle(QStringLiteral("修改我的登录密码"));
    // Builds one named line edit; password boxes are masked by hideAsStars.
    auto box = [this](const char *name, bool password) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (password)
            hideAsStars(e);
        return e;
    };
    m_user = box("Edit_User", false);
    m_user->setReadOnly(true);
    // Filled from the current operator and read-only, so the change always applies to the
    // logged-in operator.
    m_user->setText(m_data.op().name());
    m_old = box("Edit_oldpass", true);
    m_new = box("Edit_newpass", true);
    m_confirm = box("Edit_ConfirmPass", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前用户"), m_user);
    form->addRow(QStringLiteral("当前密码"), m_old);
    form->addRow(QStringLiteral("新密码"), m_new);
    form->addRow(QStringLiteral("新密码验证"), m_confirm);

    auto *ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("取消(&Q)"), this);
    exit->setObjectName(QStringLiteral("Btn_Exit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    // The lambda drops confirm's return value; the dialog closes through the accept call inside
    // confirm.
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_old->setFocus();
}

bool TFrm_ChangePass::confirm()
{
    using R = Operators::PasswordResult;
    Seams &ui = Seams::current();
    auto tell = [&](const QString &caption, const QString &text) {
        ui.message(this, caption, text, Seams::Icon::Information, Seams::Ok);
    };
    QString error;
    // The old password is checked before the confirmation, so a wrong old password is reported
    // even when the two new boxes also disagree.
    switch (Operators::changePassword(m_data.db(), m_data.op().name(), m_old->text(), m_new->text(),
                                      m_confirm->text(), &error)) {
    case R::Changed:
        tell(QStringLiteral("成功"), QStringLiteral("修改密码成功!"));
        accept();
        return true;
    case R::WrongOldPassword:
        tell(QStringLiteral("密码错误"), QStringLiteral("当前密码错误!"));
        m_old->setFocus();
        break;
    case R::ConfirmMismatch:
        tell(QStringLiteral("验证密码"),
             QStringLiteral("在\"验证\"框中重新输入新密码并单击\"确定\"按钮,以验证新密码."));
        m_confirm->setFocus();
        break;
    // Only the server path returns this; the local path has no empty-password check.
    case R::EmptyPassword:
        tell(QStringLiteral("验证密码"),
             QStringLiteral("数据库服务器不接受空密码，请输入新密码。"));
        m_new->setFocus();
        break;
    // The operator's row was not found by name, or went away before the update.
    case R::NoSuchOperator:
        Prompt::error(this, QStringLiteral("失败"),
                      QStringLiteral("找不到当前用户“%1”，密码未修改。").arg(m_data.op().name()));
        break;
    // error holds the message the store filled in from the database or the server.
    case R::Failed:
        Prompt::error(this, QStringLiteral("失败"), QStringLiteral("修改密码失败：") + error);
        break;
    }
    return false;
}
