/*
 * Shows the clearing actions that DataClearing offers for this database as a checklist, all ticked
 * at first, and runs the ticked ones after a confirmation. The items' texts are what
 * DataClearing::run receives, so each label also identifies its action.
 */
#include "cleardatadialog.h"

#include "dataclearing.h"
#include "widgets/seams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_ClearData::TFrm_ClearData(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Frm_ClearData"));
    setWindowTitle(QStringLiteral("数据初始化"));
    auto *notice = new QLabel(
        QStringLiteral("注意,此操作将把本软件里的所有数据都删除掉,如果您有重要数据,我们建议您先\n"
                       "备份一下数据库."),
        this);
    notice->setStyleSheet(QStringLiteral("color: red"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CLB_Data"));
    // Each offered action becomes one checkable item; unticking an item leaves that action out of
    // the run.
    for (const QString &action : DataClearing::offeredActions(db)) {
        auto *item = new QListWidgetItem(action, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    auto *clear = new QPushButton(QStringLiteral("清除(&C)"), this);
    clear->setObjectName(QStringLiteral("Btn_Clear"));
    auto *close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    connect(clear, &QPushButton::clicked, this, &TFrm_ClearData::clear);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto *top = new QVBoxLayout(this);
    top->addWidget(notice);
    top->addWidget(m_list);
    top->addLayout(buttons);
}

bool TFrm_ClearData::clear()
{
    const QString caption = QStringLiteral("提示");
    if (!Prompt::askDangerous(
            this, caption,
            QStringLiteral("提醒,执行本操作您将丢失所有的数据,您确定要数据初始化吗?")))
        return false;
    // The ticks are read in list order after the question has been answered. If every item is
    // unticked, run gets an empty list.
    QStringList ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            ticked << m_list->item(i)->text();
    QString why;
    // When run fails, why holds its reason, which goes on the last line of the error message.
    if (DataClearing::run(m_db, ticked, &why)) {
        Prompt::info(this, caption, QStringLiteral("数据初始化成功!"));
        return true;
    }
    // Nothing was cleared: the whole run is rolled back.
    Prompt::error(this, caption, QStringLiteral("数据初始化失败，没有清除任何数据!\n") + why);
    return false;
}
