/*
 * Creates and fills the grid's cell editors according to the ColumnDef that Schema gives for the
 * record set's update table and the cell's field. Numeric columns get a plain right-aligned line
 * edit, and text and char columns get a line edit limited by TextLimit to the column width. Cells
 * without a definition fall back to the default delegate. setModelData turns numeric text into a
 * number where NumberRule reads it and keeps the raw text otherwise.
 */
#include "celleditdelegate.h"

#include "datagrid.h"
#include "model/numberrule.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "textlimitbox.h"

#include <QLineEdit>

CellEditDelegate::CellEditDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

const ColumnDef *CellEditDelegate::columnOf(const QModelIndex &index) const
{
    const RecordSet *set = m_grid->recordSet();
    if (!set)
        return nullptr;
    // Null when the grid has no record set or Schema knows no such column; each caller then falls
    // back to QStyledItemDelegate.
    return Schema::columnDef(set->updateTable(), set->fieldName(index.column()));
}

QWidget *CellEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // A null editor keeps the view from editing this cell at all.
    if (m_grid->isReadOnlyColumn(index.column()))
        return nullptr;
    const ColumnDef *def = columnOf(index);
    if (!def)
        return QStyledItemDelegate::createEditor(parent, option, index);
    if (NumberRule::isNumeric(def->kind)) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // No validator: the view would neither commit nor keep a text it does not accept, and
        // a dropped key turns "1,5" into 15. The text goes in as typed; the save names it.
        return edit;
    }
    if (def->kind == ColumnKind::Text || def->kind == ColumnKind::Char) {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        TextLimit::apply(edit, def->width);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void CellEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const ColumnDef *def = columnOf(index);
    if (!edit || !def) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    // 'g' with 15 significant digits shows the stored double without locale grouping, e.g. 1234.5
    // as "1234.5". A value NumberRule cannot read is shown as its plain string.
    if (NumberRule::isNumeric(def->kind) && NumberRule::read(v, def->kind).ok())
        edit->setText(QString::number(v.toDouble(), 'g', 15));
    else
        edit->setText(v.toString());
}

void CellEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    const ColumnDef *def = columnOf(index);
    if (!edit || !def) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (!NumberRule::isNumeric(def->kind)) {
        model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    const NumberReading r = NumberRule::read(QStringView(edit->text()), def->kind);
    // Empty text stores a null value. A successful reading stores a qint64 for Int columns and a
    // double otherwise. A failed reading stores the trimmed text, e.g. "4x".
    if (r.status == NumberReading::Status::Empty)
        model->setData(index, QVariant(), Qt::EditRole);
    else if (r.ok())
        model->setData(index,
                       def->kind == ColumnKind::Int ? QVariant(qint64(r.value)) : QVariant(r.value),
                       Qt::EditRole);
    else // kept as typed: the save names the column
        model->setData(index, edit->text().trimmed(), Qt::EditRole);
}
