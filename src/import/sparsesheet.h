#pragma once

#include <QString>

#include <map>

// The cells a workbook reader found, by row and column: memory for the cells present only,
// whatever positions the file gives them. Positions outside the format's sheet are refused.
class SparseSheet
{
public:
    using Row = std::map<int, QString>;

    // Thrown for a cell outside the sheet; the reason is in the operator's words.
    struct Refusal
    {
        QString reason;
    };

    SparseSheet(int maxRows, int maxColumns) : m_maxRows(maxRows), m_maxColumns(maxColumns) {}

    int maxRows() const { return m_maxRows; }
    int maxColumns() const { return m_maxColumns; }
    // Throws Refusal when the row (zero-based) lies beyond the sheet.
    void checkRow(qint64 row) const;
    // Empty texts are not kept; a later text for the same cell replaces the earlier.
    void set(qint64 row, qint64 column, const QString &text);

    const std::map<int, Row> &rows() const { return m_rows; }
    std::map<int, Row> &rows() { return m_rows; }
    qint64 cellCount() const;

private:
    int m_maxRows;
    int m_maxColumns;
    std::map<int, Row> m_rows;
};
