/*
 * Lets the operator choose a cut-off date, one year before today at first, and deletes the change
 * history before that date through HistoryClearing::run after a confirmation. The current operator
 * is passed along so that run can refuse anyone who is not an administrator. That refusal comes
 * only after the question has been answered.
 */
#include "clearhistorydialog.h"

#include "historyclearing.h"
#include "model/clock.h"
#include "widgets/seams.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_ClearHistory::TFrm_ClearHistory(Database &db, const CurrentOperator &op, QWidget *parent)
    : QDialog(parent), m_db(db), m_op(op)
{
    setObjectName(QStringLiteral("Frm_ClearHistory"));
    setWindowTitle(QStringLiteral("清除修改记录"));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateEdit_Before"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setDate(Clock::today().addYears(-1));
    auto *clear = new QPushButton(QStringLiteral("清除(&C)"), this);
    clear->setObjectName(QStringLiteral("Btn_Clear"));
    auto *close = new QPushButton(QStringLiteral("关闭(&Q)"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    connect(clear, &QPushButton::clicked, this, &TFrm_ClearHistory::clear);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("清除此日期以前的修改记录："), this));
    row->addWidget(m_date);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(close);
    auto *top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addLayout(buttons);
}

bool TFrm_ClearHistory::clear()
{
    const QString caption = QStringLiteral("提示");
    // The date is read once, so the question and the deletion use the same day.
    const QDate before = m_date->date();
    if (!Prompt::askDangerous(this, caption, HistoryClearing::question(before)))
        return false;
    int removed = 0;
    QString why;
    // removed is reported only for Cleared. A refusal shows a warning instead of the error below,
    // since nothing was attempted.
    switch (HistoryClearing::run(m_db, m_op, before, &removed, &why)) {
    case HistoryClearing::Result::Cleared:
        Prompt::info(this, caption, QStringLiteral("已清除 %1 条修改记录").arg(removed));
        return true;
    case HistoryClearing::Result::NotAdministrator:
        Prompt::warn(this, caption, QStringLiteral("只有管理员可以清除修改记录"));
        return false;
    case HistoryClearing::Result::Failed:
        // Failed breaks out to the shared error message at the end, which any other result would
        // also reach.
        break;
    }
    Prompt::error(this, QStringLiteral("错误"),
                  QStringLiteral("清除修改记录失败，没有删除任何记录：") + why);
    return false;
}
