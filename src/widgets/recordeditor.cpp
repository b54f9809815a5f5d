#include "recordeditor.h"

#include "recordnavigator.h"
#include "unsavedinput.h"

#include <QPushButton>

RecordEditor::RecordEditor(const QString &table, QWidget *parent) : QDialog(parent), m_boxes(table)
{
}

void RecordEditor::guard(RecordNavigator *navigator, QPushButton *save)
{
    m_save = save;
    navigator->setLeaveCheck([this] { return mayLeave(); });
}

bool RecordEditor::mayLeave()
{
    const bool canSave = !m_save || m_save->isEnabled();
    return mayDropInput(this, canSave && m_boxes.changed(), [this] { return store(); });
}

void RecordEditor::reject()
{
    if (mayLeave())
        QDialog::reject();
}
