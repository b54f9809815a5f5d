#pragma once

#include <QStyledItemDelegate>

class DataGrid;

// The editors of an editable grid follow the columns of the set's update table: a text
// column takes as many whole characters as it holds, a numeric column keeps every key typed
// (a number goes in at full precision, never rounded by a spin box; anything else goes in as
// typed and the save refuses it naming the column), and the grid's read-only fields get no
// editor at all. The same on both databases, since the limits come
// from the program's own column definitions.
class CellEditDelegate : public QStyledItemDelegate
{
public:
    explicit CellEditDelegate(DataGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    DataGrid *grid() const { return m_grid; }

private:
    const struct ColumnDef *columnOf(const QModelIndex &index) const;

    DataGrid *m_grid;
};
