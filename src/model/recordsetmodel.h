#pragma once

#include <QAbstractTableModel>

class RecordSet;

// A table model over a record set: one column per field, captions from the set. Rows are
// read from the set only as a view asks for them.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecordSetModel(RecordSet *set);

    RecordSet *recordSet() const { return m_set; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }

    // The text a grid shows for a stored value.
    static QString displayText(const QVariant &value);

private:
    friend class RecordSet;
    void beginResetFromSet() { beginResetModel(); }
    void endResetFromSet() { endResetModel(); }
    void beginInsertFromSet(int row) { beginInsertRows({}, row, row); }
    void endInsertFromSet() { endInsertRows(); }
    void beginRemoveFromSet(int row) { beginRemoveRows({}, row, row); }
    void endRemoveFromSet() { endRemoveRows(); }
    void rowValuesChanged(int row, int field);

    RecordSet *m_set;
    bool m_editable = false;
};
