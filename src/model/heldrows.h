#pragma once

#include "rowstore.h"

// Every row in memory, in the order the statement gave them: details, dictionaries, lines.
class HeldRows : public RowStore
{
public:
    int count() const override { return m_rows.size(); }
    StoredRow *row(int i) const override;
    StoredRow *heldRow(int i) const override { return row(i); }
    void append(RowPtr row) override { m_rows << std::move(row); }
    void removeAt(int i) override;
    void clear() override { m_rows.clear(); }
    void keyChanged(StoredRow *) override {}
    bool forget(int) override { return false; }

    void replace(int i, RowPtr row);
    // For sorting in memory.
    QVector<RowPtr> &rows() { return m_rows; }

private:
    QVector<RowPtr> m_rows;
};
