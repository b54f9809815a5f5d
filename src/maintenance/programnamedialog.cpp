/*
 * A one-page dialog with the program name, read from and saved to the database through
 * SettingsStore, and the amount-in-words form, kept in the workstation's ini through
 * AmountWordsSetting. save writes the ini first and the name second. When the name cannot be
 * stored, it writes the previous form back, so the two change together whenever the ini can be
 * rewritten.
 */
#include "programnamedialog.h"

#include "bills/amountinwordsform.h"
#include "dialogbuttons.h"
#include "model/database.h"
#include "model/inifile.h"
#include "model/schema.h"
#include "settingsstore.h"
#include "widgets/seams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm_optionsetup::Tfrm_optionsetup(Database &db, IniFile &ini, QWidget *parent)
    : QDialog(parent), m_db(db), m_ini(ini)
{
    setObjectName(QStringLiteral("frm_optionsetup"));
    setWindowTitle(QStringLiteral("选项设置"));
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("选项设置"));
    auto *form = new QFormLayout(page);
    m_name = new QLineEdit(SettingsStore::programName(db), page);
    m_name->setObjectName(QStringLiteral("edit_programname"));
    // The editor's limit is the schema's width of T_SoftInfo.SoftName, so a typed name cannot
    // outgrow its column.
    m_name->setMaxLength(
        Schema::maxLength(QStringLiteral("T_SoftInfo"), QStringLiteral("SoftName")));
    form->addRow(QStringLiteral("程序名称"), m_name);
    m_amountForm = new QComboBox(page);
    m_amountForm->setObjectName(QStringLiteral("combo_amountwords"));
    m_amountForm->addItem(QStringLiteral("逐位大写（贰仟壹佰零拾贰元叁角捌分）"),
                          int(AmountWordsForm::Program));
    m_amountForm->addItem(QStringLiteral("财务大写（贰仟壹佰零贰元叁角捌分、叁仟伍佰陆拾元整）"),
                          int(AmountWordsForm::Financial));
    // Each item carries its AmountWordsForm as int data; findData picks the stored form, and a
    // stored value matching no item gives -1, leaving nothing selected.
    m_amountForm->setCurrentIndex(m_amountForm->findData(int(AmountWordsSetting::form(m_ini))));
    form->addRow(QStringLiteral("大写金额格式"), m_amountForm);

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
    // Kept so that either failure below can put the earlier form back.
    const AmountWordsForm before = AmountWordsSetting::form(m_ini);
    const auto chosen = AmountWordsForm(m_amountForm->currentData().toInt());
    if (!AmountWordsSetting::setForm(m_ini, chosen)) {
        // Writing the old form again covers a write that went partly through before failing.
        AmountWordsSetting::setForm(m_ini, before);
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("修改失败：无法写入 ") + m_ini.path() +
                          QStringLiteral("，未作任何修改"));
        return false;
    }
    if (!SettingsStore::saveProgramName(m_db, m_name->text())) {
        const QString why = m_db.lastError();
        // Decides the message: if the ini cannot be restored either, the operator is told the form
        // changed but the name did not.
        const bool restored = AmountWordsSetting::setForm(m_ini, before);
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("修改失败：") + why +
                          (restored ? QStringLiteral("\n未作任何修改")
                                    : QStringLiteral("\n大写金额格式已改，程序名称未改")));
        return false;
    }
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("修改成功"));
    emit saved();
    return true;
}
