#pragma once

#include "sparsesheet.h"

#include <QList>

#include <map>
#include <queue>
#include <vector>

// The merged areas of a sheet. Their covered cells show nothing, whatever the file kept in
// them: clearCovered empties them in one pass over the areas and the cells present (a sweep
// down the rows), so the work grows with the areas plus the cells, not their product.
class MergedAreas
{
public:
    // Zero-based, inclusive. Throws SparseSheet::Refusal for an area outside the sheet or
    // turned inside out.
    void add(const SparseSheet &sheet, qint64 firstRow, qint64 firstColumn, qint64 lastRow,
             qint64 lastColumn);
    // Throws SparseSheet::Refusal when two areas overlap (no spreadsheet makes such a file).
    void clearCovered(SparseSheet *sheet) const;
    bool isEmpty() const { return m_areas.isEmpty(); }

private:
    struct Area
    {
        int r1, c1, r2, c2;
    };

public:
    // The same sweep a row at a time, for rows read as the sheet streams in: rows come in
    // increasing order, each cleared before it is handed on.
    class Sweep
    {
    public:
        explicit Sweep(const MergedAreas &areas);
        void clear(int row, SparseSheet::Row &cells);
        // Checks the areas below the last row as well.
        void finish(int maxRows) { advanceTo(maxRows); }

    private:
        void advanceTo(int row);
        QList<Area> m_areas;
        qsizetype m_next = 0;
        // The areas over the current row, by first column: they never overlap, so the one
        // that may cover a column is the last starting at or before it.
        std::map<int, Area> m_active;
        using Expiry = std::pair<int, int>; // last row, first column
        std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> m_expiry;
    };

private:
    QList<Area> m_areas;
};
