/*
 * A composite widget: a check box beside a calendar-popup date edit, without margins. The date
 * edit is enabled only while the box is ticked, through the toggled connection. Each accessor
 * forwards to one child.
 */
#include "tickdateedit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

TickDateEdit::TickDateEdit(QWidget *parent)
    : QWidget(parent), m_tick(new QCheckBox(this)), m_date(new QDateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tick);
    layout->addWidget(m_date, 1);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // It starts disabled to match the unticked box, because toggled fires only on a change.
    m_date->setEnabled(false);
    connect(m_tick, &QCheckBox::toggled, m_date, &QWidget::setEnabled);
}

bool TickDateEdit::isChecked() const
{
    return m_tick->isChecked();
}
void TickDateEdit::setChecked(bool on)
{
    m_tick->setChecked(on);
}
QDate TickDateEdit::date() const
{
    return m_date->date();
}
void TickDateEdit::setDate(const QDate &date)
{
    m_date->setDate(date);
}
