#include "mergedareas.h"

#include "sparsesheet.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>

namespace {

QString cellName(int row, int col)
{
    QString letters;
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
    m_areas.append({int(firstRow), int(firstColumn), int(lastRow), int(lastColumn)});
}

void MergedAreas::clearCovered(SparseSheet *sheet) const
{
    QList<Area> areas = m_areas;
    std::sort(areas.begin(), areas.end(), [](const Area &a, const Area &b) { return a.r1 < b.r1; });
    // The areas over the current row, by first column: they never overlap, so the one that
    // may cover a column is the last starting at or before it.
    std::map<int, Area> active;
    using Expiry = std::pair<int, int>; // last row, first column
    std::priority_queue<Expiry, std::vector<Expiry>, std::greater<>> expiry;
    qsizetype next = 0;
    const auto advanceTo = [&](int row) {
        for (; next < areas.size() && areas[next].r1 <= row; ++next) {
            const Area &a = areas[next];
            while (!expiry.empty() && expiry.top().first < a.r1) {
                active.erase(expiry.top().second);
                expiry.pop();
            }
            auto after = active.upper_bound(a.c1);
            const bool overlaps = (after != active.end() && after->second.c1 <= a.c2) ||
                                  (after != active.begin() && std::prev(after)->second.c2 >= a.c1);
            if (overlaps)
                throw SparseSheet::Refusal{
                    QStringLiteral("文件已损坏：合并单元格 %1:%2 与其他合并单元格重叠")
                        .arg(cellName(a.r1, a.c1), cellName(a.r2, a.c2))};
            active.emplace(a.c1, a);
            expiry.push({a.r2, a.c1});
        }
        while (!expiry.empty() && expiry.top().first < row) {
            active.erase(expiry.top().second);
            expiry.pop();
        }
    };
    for (auto &[row, cells] : sheet->rows()) {
        advanceTo(row);
        for (auto cell = cells.begin(); cell != cells.end();) {
            auto after = active.upper_bound(cell->first);
            const bool covered =
                after != active.begin() && std::prev(after)->second.c2 >= cell->first &&
                (std::prev(after)->second.r1 != row || std::prev(after)->second.c1 != cell->first);
            cell = covered ? cells.erase(cell) : std::next(cell);
        }
    }
    advanceTo(sheet->maxRows()); // the areas below the last row are checked as well
}
