#pragma once

#include <QAbstractTableModel>

class RecordSet;

// A table model over a record set: one column per field, captions from the set. Rows are
// read from the set only as a view asks for them.
//
// A set longer than the window size is shown through a window: the model has only that many
// rows, model row r being the set's row windowStart() + r, and the grid moves the window as
// it scrolls. A view told of millions of rows sizes and lays out every one of them first.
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

    // Rows a windowed model shows at once; a set no longer than this is shown whole.
    void setWindowSize(int rows);
    int windowSize() const { return m_windowSize; }
    bool isWindowed() const;
    int windowStart() const { return m_first; }
    // Moves the window so that it starts at `setRow` (kept inside the set); resets the model.
    void moveWindow(int setRow);
    // The set's row of a model row, and the model row of a set's row (-1 outside the window).
    int setRow(int modelRow) const { return modelRow < 0 ? -1 : m_first + modelRow; }
    int modelRow(int setRow) const;
    // What a cell shows, for any row of the set, inside the window or not.
    QString cellText(int setRow, int field) const;

    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }

    // The text a grid shows for a stored value.
    static QString displayText(const QVariant &value);

private:
    friend class RecordSet;
    void beginResetFromSet() { beginResetModel(); }
    void endResetFromSet();
    void beginInsertFromSet(int row);
    void endInsertFromSet();
    void beginRemoveFromSet(int row);
    void endRemoveFromSet();
    void rowValuesChanged(int row, int field);
    int clampedStart(int first) const;

    RecordSet *m_set;
    bool m_editable = false;
    int m_windowSize = 5000;
    int m_first = 0;
    bool m_resetting = false; // a row insert or removal shown as a reset
};
