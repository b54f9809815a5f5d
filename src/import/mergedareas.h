#pragma once

#include <QList>

class SparseSheet;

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

private:
    struct Area
    {
        int r1, c1, r2, c2;
    };
    QList<Area> m_areas;
};
