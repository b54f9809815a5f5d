/*
 * Rows kept in one vector; out-of-range lookups return null, and out-of-range removes or
 * replacements do nothing.
 */
#include "heldrows.h"

StoredRow *HeldRows::row(int i) const
{
    return i >= 0 && i < m_rows.size() ? m_rows[i].get() : nullptr;
}

void HeldRows::removeAt(int i)
{
    if (i >= 0 && i < m_rows.size())
        m_rows.removeAt(i);
}

void HeldRows::replace(int i, RowPtr row)
{
    if (i >= 0 && i < m_rows.size())
        m_rows[i] = std::move(row);
}
