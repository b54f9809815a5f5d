#pragma once

#include <QList>

// Rows a windowed grid has selected outside its window, as ranges of the set's rows: the
// view's selection model knows only the window's rows, so the rest is kept here while the
// window moves and handed back when it comes into view.
class RowRanges
{
public:
    struct Range
    {
        int first;
        int last;
    };

    void clear() { m_ranges.clear(); }
    bool isEmpty() const { return m_ranges.isEmpty(); }
    const QList<Range> &ranges() const { return m_ranges; }

    // Keeps the parts of `ranges` outside the window [windowFirst, windowLast] and returns
    // the parts inside it.
    QList<Range> keepOutside(const QList<Range> &ranges, int windowFirst, int windowLast);
    // Every row of the kept ranges, and of `more`, ascending, each once.
    QList<int> rows(const QList<int> &more) const;

private:
    QList<Range> m_ranges;
};
