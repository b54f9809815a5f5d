/*
 * Edits the company's name and contact data, stored through SettingsStore. The constructor builds
 * one box per field from a table of column, label and current value, listed in the order of
 * CompanyInfo's six members. save rebuilds a CompanyInfo from the boxes by position. When the
 * write fails the dialog stays open and shows the database's error; on success it closes through
 * accept.
 */
#include "companyinfodialog.h"

#include "model/database.h"
#include "model/schema.h"
#include "settingsstore.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_Softinfo::TFrm_Softinfo(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Frm_Softinfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    const CompanyInfo info = SettingsStore::companyInfo(db);
    // This order must match CompanyInfo's member order and the indexes save reads, since m_boxes
    // is filled in this order.
    const struct
    {
        const char *column;
        const char *label;
        QString value;
    } fields[] = {{"company", "公司名称：", info.company},
                  {"regname", "联系人：", info.regname},
                  {"address", "通讯地址：", info.address},
                  {"postcode", "邮政编码：", info.postcode},
                  {"tel", "电话：", info.tel},
                  {"fax", "传真：", info.fax}};
    auto *form = new QFormLayout;
    for (const auto &f : fields) {
        auto *box = new QLineEdit(f.value, this);
        box->setObjectName(QStringLiteral("Edit_") + QLatin1String(f.column));
        box->setMinimumWidth(320); // a whole company name or address shows
        // The limit is the Info table's length for that column. A length of zero or less keeps
        // Qt's default limit.
        if (const int w = Schema::maxLength(QStringLiteral("Info"), QLatin1String(f.column)); w > 0)
            box->setMaxLength(w);
        form->addRow(QString::fromUtf8(f.label), box);
        m_boxes << box;
    }
    auto *ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    addSaveShortcut(ok);
    ok->setDefault(true);
    auto *exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("Btn_Exit"));
    // With only 确定 set as default, Enter saves rather than leaving.
    exit->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFrm_Softinfo::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

bool TFrm_Softinfo::save()
{
    const CompanyInfo info{m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(),
                           m_boxes[3]->text(), m_boxes[4]->text(), m_boxes[5]->text()};
    if (!SettingsStore::saveCompanyInfo(m_db, info)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("修改失败：") + m_db.lastError());
        return false;
    }
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("修改成功!"));
    accept();
    return true;
}
