#include "programnamedialog.h"

#include "dialogbuttons.h"
#include "model/database.h"
#include "model/schema.h"
#include "settingsstore.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm_optionsetup::Tfrm_optionsetup(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frm_optionsetup"));
    setWindowTitle(QStringLiteral("选项设置"));
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("选项设置"));
    auto *form = new QFormLayout(page);
    m_name = new QLineEdit(SettingsStore::programName(db), page);
    m_name->setObjectName(QStringLiteral("edit_programname"));
    m_name->setMaxLength(
        Schema::maxLength(QStringLiteral("T_SoftInfo"), QStringLiteral("SoftName")));
    form->addRow(QStringLiteral("程序名称"), m_name);

    QPushButton *ok = nullptr;
    QHBoxLayout *buttons = okCloseRow(this, QStringLiteral("保存(&S)"), &ok);
    connect(ok, &QPushButton::clicked, this, &Tfrm_optionsetup::save);
    auto *top = new QVBoxLayout(this);
    top->addWidget(pages);
    top->addLayout(buttons);
    resize(420, 160);
}

bool Tfrm_optionsetup::save()
{
    if (!SettingsStore::saveProgramName(m_db, m_name->text())) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("修改失败：") + m_db.lastError());
        return false;
    }
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("修改成功"));
    emit saved();
    return true;
}
