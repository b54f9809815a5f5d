/*
 * Holds the drop-down that refills from its source each time it opens, plus two small helpers that
 * fill a name list and cap an edit box at its column's length.
 */
#include "dropdowncombo.h"

#include "model/datamodule.h"
#include "model/schema.h"
#include "textlimitbox.h"

#include <QApplication>
#include <QLineEdit>

DropDownCombo::DropDownCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownCombo::refill()
{
    if (!m_source)
        return;
    // The typed text is saved first because clear() would wipe it.
    const QString typed = currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList items = m_source();
    QApplication::restoreOverrideCursor();
    clear();
    addItems(items);
    // No item is picked, so the refreshed list never replaces what the operator typed.
    setCurrentIndex(-1);
    setEditText(typed);
}

void DropDownCombo::showPopup()
{
    refill();
    QComboBox::showPopup();
}

void FillNameList(TFrm_Data &data, const QString &table, QComboBox *combo)
{
    combo->clear();
    combo->addItems(data.nameList(table));
}

void limitToColumn(QLineEdit *edit, const QString &table, const QString &column)
{
    TextLimit::apply(edit, Schema::maxLength(table, column));
}
