/*
 * Stores only non-empty cells in maps by row and column, and refuses positions outside the limits
 * given at construction.
 */
#include "sparsesheet.h"

void SparseSheet::checkRow(qint64 row) const
{
    if (row < 0 || row >= m_maxRows)
        throw Refusal{
            QStringLiteral("第 %1 行超出工作表范围(最多 %2 行)").arg(row + 1).arg(m_maxRows)};
}

void SparseSheet::set(qint64 row, qint64 column, const QString &text)
{
    checkRow(row);
    if (column < 0 || column >= m_maxColumns)
        throw Refusal{QStringLiteral("第 %1 行第 %2 列超出工作表范围(最多 %3 列)")
                          .arg(row + 1)
                          .arg(column + 1)
                          .arg(m_maxColumns)};
    // Nothing is stored for an empty text, so cellCount counts only cells with content.
    if (text.isEmpty())
        return;
    m_rows[int(row)][int(column)] = text;
}

qint64 SparseSheet::cellCount() const
{
    qint64 n = 0;
    for (const auto &[row, cells] : m_rows)
        n += qint64(cells.size());
    return n;
}
