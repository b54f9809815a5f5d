/*
 * Dialog that asks an operator without a password for his first one: the constructor shows a note
 * naming him and two starred boxes, and confirm accepts only when the first box is not empty and
 * the second repeats it. The dialog stores nothing itself; the caller reads password() after it
 * was accepted.
 */
#include "firstpassword.h"

#include "widgets/passwordbox.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_FirstPass::TFrm_FirstPass(const QString &operatorName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FirstPass"));
    setWindowTitle(QStringLiteral("设置登录密码"));
    auto *note = new QLabel(
        QStringLiteral("操作员“%1”还没有密码。数据库服务器不接受空密码，请先设置登录密码。")
            .arg(operatorName),
        this);
    note->setWordWrap(true);
    auto box = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        hideAsStars(e);
        return e;
    };
    m_new = box("Edit_newpass");
    m_confirm = box("Edit_ConfirmPass");
    auto *form = new QFormLayout;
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
    top->addWidget(note);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts in the new-password box, as there is no old password to enter.
    m_new->setFocus();
}

bool TFrm_FirstPass::confirm()
{
    auto tell = [this](const QString &caption, const QString &text) {
        Seams::current().message(this, caption, text, Seams::Icon::Information, Seams::Ok);
    };
    // Emptiness is checked first, so two empty boxes get the empty-password warning, not the
    // mismatch message.
    if (m_new->text().isEmpty()) {
        tell(QStringLiteral("警告"), QStringLiteral("密码不能为空！"));
        m_new->setFocus();
        return false;
    }
    // The comparison is exact: a trailing space in only one box counts as a mismatch.
    if (m_confirm->text() != m_new->text()) {
        tell(QStringLiteral("验证密码"),
             QStringLiteral("在\"验证\"框中重新输入新密码并单击\"确定\"按钮,以验证新密码."));
        m_confirm->setFocus();
        return false;
    }
    accept();
    return true;
}

// Holds a checked password only once confirm has accepted the dialog.
QString TFrm_FirstPass::password() const
{
    return m_new->text();
}
