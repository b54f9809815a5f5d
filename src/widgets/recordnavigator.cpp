/*
 * A row of four buttons that move a RecordSet's current row. Each click goes through move(): the
 * leave check first, then the set's move, then the button states and moved(). The buttons reflect
 * the set only after setRecordSet, move or an explicit updateButtons call.
 */
#include "recordnavigator.h"

#include "model/recordset.h"

#include <QHBoxLayout>
#include <QPushButton>

RecordNavigator::RecordNavigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const char *names[] = {"Btn_First", "Btn_Prior", "Btn_Next", "Btn_Last"};
    const QString captions[] = {QStringLiteral("第一条"), QStringLiteral("前一条"),
                                QStringLiteral("后一条"), QStringLiteral("末一条")};
    const QString hints[] = {QStringLiteral("第一条记录"), QStringLiteral("前一条记录"),
                             QStringLiteral("后一条记录"), QStringLiteral("最后一条记录")};
    // The arrays and m_buttons are indexed by Move, whose values First to Last run 0 to 3 in the
    // same order.
    for (int i = First; i <= Last; ++i) {
        auto *b = new QPushButton(captions[i], this);
        b->setObjectName(QLatin1String(names[i]));
        b->setToolTip(hints[i]);
        // Enter belongs to the editor's default button, never to a record button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { move(Move(i)); });
        row->addWidget(b);
        m_buttons << b;
    }
    updateButtons();
}

void RecordNavigator::setRecordSet(RecordSet *set)
{
    m_set = set;
    updateButtons();
}

void RecordNavigator::updateButtons()
{
    const bool bound = m_set && m_set->isOpen();
    // Unbound gives row -1 and count 0, which turns every button off.
    const int row = bound ? m_set->currentRow() : -1;
    const int count = bound ? m_set->rowCount() : 0;
    m_buttons[First]->setEnabled(row > 0);
    m_buttons[Prior]->setEnabled(row > 0);
    // Row 2 of 5 enables all four; row 4 of 5 turns Next and Last off; row 0 turns First and Prior
    // off.
    m_buttons[Next]->setEnabled(row >= 0 && row < count - 1);
    m_buttons[Last]->setEnabled(row >= 0 && row < count - 1);
}

void RecordNavigator::move(Move how)
{
    if (!m_set || !m_set->isOpen())
        return;
    // A refused check keeps the row, and moved() is not emitted.
    if (m_mayLeave && !m_mayLeave())
        return;
    switch (how) {
    case First:
        m_set->first();
        break;
    case Prior:
        m_set->prior();
        break;
    case Next:
        m_set->next();
        break;
    case Last:
        m_set->last();
        break;
    }
    updateButtons();
    emit moved();
}
