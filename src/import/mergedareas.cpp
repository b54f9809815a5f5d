/*
 * Validates a sheet's merged areas and empties the cells they cover. A Sweep takes the areas in
 * order of first row, keeps those over the current row in a map by first column, refuses an
 * overlap as each area enters, and drops each area once the rows pass its last row.
 */
#include "mergedareas.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>

namespace {

QString cellName(int row, int col)
{
    QString letters;
    // Base-26 letters with no zero digit: column 27 gives c = 28, so B and then A, and cellName(0,
    // 27) is AB1.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

} // namespace

void MergedAreas::add(const SparseSheet &sheet, qint64 firstRow, qint64 firstColumn, qint64 lastRow,
                      qint64 lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || firstRow > lastRow || firstColumn > lastColumn ||
        lastRow >= sheet.maxRows() || lastColumn >= sheet.maxColumns())
        throw SparseSheet::Refusal{
            QStringLiteral("文件已损坏：合并单元格(第 %1 至 %2 行、第 %3 至 %4 列)超出工作表范围")
                .arg(firstRow + 1)
                .arg(lastRow + 1)
                .arg(firstColumn + 1)
                .arg(lastColumn + 1)};
    // The int casts keep the value, since the checks above hold each part below the sheet's int
    // limits.
    m_areas.append({int(firstRow), int(firstColumn), int(lastRow), int(lastColumn)});
}

void MergedAreas::clearCovered(SparseSheet *sheet) const
{
    Sweep sweep(*this);
    for (auto &[row, cells] : sheet->rows())
        sweep.clear(row, cells);
    // Areas starting below the last present row are still checked for overlap here.
    sweep.finish(sheet->maxRows());
}

MergedAreas::Sweep::Sweep(const MergedAreas &areas) : m_areas(areas.m_areas)
{
    std::sort(m_areas.begin(), m_areas.end(),
              [](const Area &a, const Area &b) { return a.r1 < b.r1; });
}

void MergedAreas::Sweep::advanceTo(int row)
{
    for (; m_next < m_areas.size() && m_areas[m_next].r1 <= row; ++m_next) {
        const Area &a = m_areas[m_next];
        // Areas ending above this area's first row are dropped first, so the overlap test sees
        // only areas still over that row.
        while (!m_expiry.empty() && m_expiry.top().first < a.r1) {
            m_active.erase(m_expiry.top().second);
            m_expiry.pop();
        }
        auto after = m_active.upper_bound(a.c1);
        // The next active area must start after a.c2 and the one before must end before a.c1; a
        // shared first column counts as an overlap, so emplace never meets an existing key.
        const bool overlaps = (after != m_active.end() && after->second.c1 <= a.c2) ||
                              (after != m_active.begin() && std::prev(after)->second.c2 >= a.c1);
        if (overlaps)
            throw SparseSheet::Refusal{
                QStringLiteral("文件已损坏：合并单元格 %1:%2 与其他合并单元格重叠")
                    .arg(cellName(a.r1, a.c1), cellName(a.r2, a.c2))};
        m_active.emplace(a.c1, a);
        m_expiry.push({a.r2, a.c1});
    }
    while (!m_expiry.empty() && m_expiry.top().first < row) {
        m_active.erase(m_expiry.top().second);
        m_expiry.pop();
    }
}

void MergedAreas::Sweep::clear(int row, SparseSheet::Row &cells)
{
    advanceTo(row);
    if (m_active.empty())
        return;
    for (auto cell = cells.begin(); cell != cells.end();) {
        auto after = m_active.upper_bound(cell->first);
        const bool covered =
            after != m_active.begin() && std::prev(after)->second.c2 >= cell->first &&
            (std::prev(after)->second.r1 != row || std::prev(after)->second.c1 != cell->first);
        cell = covered ? cells.erase(cell) : std::next(cell);
    }
}
