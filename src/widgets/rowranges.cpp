/*
 * Splits selected row ranges at a window's edges, keeping the outside parts and returning the
 * inside ones.
 */
#include "rowranges.h"

#include <algorithm>

// Appends to the ranges already kept rather than replacing them; range 2–20 with window 5–9 keeps
// 2–4 and 10–20 and returns 5–9.
QList<RowRanges::Range> RowRanges::keepOutside(const QList<Range> &ranges, int windowFirst,
                                               int windowLast)
{
    QList<Range> inside;
    for (const Range &r : ranges) {
        // A reversed range holds no rows and is dropped.
        if (r.first > r.last)
            continue;
        if (r.first < windowFirst)
            m_ranges.append({r.first, std::min(r.last, windowFirst - 1)});
        if (r.last > windowLast)
            m_ranges.append({std::max(r.first, windowLast + 1), r.last});
        const int a = std::max(r.first, windowFirst);
        const int b = std::min(r.last, windowLast);
        if (a <= b)
            inside.append({a, b});
    }
    return inside;
}

QList<int> RowRanges::rows(const QList<int> &more) const
{
    QList<int> out = more;
    for (const Range &r : m_ranges)
        for (int row = r.first; row <= r.last; ++row)
            out.append(row);
    // Sorting and then removing neighbouring duplicates lists each row once, even where ranges
    // overlap or `more` repeats them.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
