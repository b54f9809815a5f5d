/*
 * An editable combo that reloads its items from the source before each popup, keeping the typed
 * text.
 */
#include "dropdowncombo.h"

#include <QApplication>
#include <QLineEdit>

DropDownCombo::DropDownCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void DropDownCombo::refill()
{
    if (!m_source)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = currentText();
    const QStringList items = m_source();
    // Signals stay blocked while the list is replaced. Restoring the text afterwards keeps what
    // was typed, even when the new list lacks it.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
    setEditText(text);
    QApplication::restoreOverrideCursor();
}

void DropDownCombo::showPopup()
{
    refill();
    QComboBox::showPopup();
}
