#pragma once

#include "rowranges.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTableView>
#include <QTimer>

enum class ColumnKind;
class QScrollBar;
class RecordSet;
class RecordSetModel;
class GridFooter;
class EllipsisDelegate;

// A sort marker on a column title. "Up" sorts descending.
struct SortMarker
{
    int column = -1; // logical column of the model
    bool up = false;
};

// The list grid of every screen: a table view over a record set's model, whole-row and
// multi-row selection, title sort markers on several columns, an optional footer row with
// column sums, ellipsis buttons in chosen columns, and (when editable) keyboard cut, copy,
// paste and delete of rows. The grid's current row and the set's current row stay the same.
//
// A long set is shown through its model's window: the view knows only the window's rows,
// the grid's own scroll bar spans the whole set, and scrolling near a window's edge moves
// the window. Row numbers the grid takes and gives are always the set's.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setRecordSet(RecordSet *set);
    RecordSet *recordSet() const { return m_set; }

    // The T_FieldShow key the grid was last laid out from.
    void setGridKey(const QString &key) { m_key = key; }
    QString gridKey() const { return m_key; }

    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    void setFooterVisible(bool on);
    // Columns (logical) whose footer shows the sum over all rows of the set.
    void setSumColumns(const QSet<int> &columns);
    QSet<int> sumColumns() const { return m_sumColumns; }
    // The footer text of a column: the sum, or empty.
    QString footerText(int column) const;

    // Fields (names, any case) that are computed: no editor, and Tab passes over them.
    void setReadOnlyFields(const QStringList &fields);
    bool isReadOnlyColumn(int column) const;

    void setButtonColumns(const QSet<int> &columns);
    QSet<int> buttonColumns() const { return m_buttonColumns; }

    // A cell as the grid shows it: amounts with two decimals, flags as a tick.
    QString shownText(const QModelIndex &index) const;
    // Amounts and other numbers right-aligned, flags centred, the rest left.
    Qt::Alignment shownAlignment(const QModelIndex &index) const;

    // Shown columns, logical indexes, in display order.
    QList<int> shownColumns() const;

    // Sort markers in the order they were set.
    QList<SortMarker> sortMarkers() const { return m_markers; }
    void setSortMarkers(const QList<SortMarker> &markers);
    // Sets the markers to the set's own order.
    void followSetOrder();
    // What a title click does: without `add`, sets or flips this column's marker and clears
    // the others; with `add` (Ctrl), adds or flips it keeping the others. Then sorts.
    void titleClicked(int column, bool add);

    // The set's row of one of this grid's model indexes, and the index of a set's row (the
    // window moves there when it must).
    int rowOf(const QModelIndex &index) const;
    QModelIndex indexOf(int row, int column);
    // The scroll bar over the whole set, shown instead of the view's when windowed.
    QScrollBar *rowBar() const { return m_rowBar; }
    // The set's row shown at the top.
    int topRow() const;

    // Rows selected (or the current row when none), ascending; with a window, rows selected
    // outside it count too.
    QList<int> selectedRowNumbers() const;
    // Every row of the set, not only the window's.
    void selectAll() override;
    // Tab-separated text of the shown columns of the given rows, one line per row.
    QString rowsAsText(const QList<int> &rows) const;
    void copyRows();
    void cutRows();
    // Appends one row per line of the text; false (with a message) when a row cannot be kept.
    bool pasteRows(const QString &text);
    // Asks, then deletes the selected rows.
    bool deleteRows(bool ask = true);

    // Type-ahead: the column searched and the text typed so far.
    int searchColumn() const;
    // Moves to the first row (from the current one, wrapping) whose text starts with `text`.
    bool searchFor(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;

private:
    friend class GridFooter;
    // Where Tab lands when it would stop on a read-only field: the next cell that takes input.
    QModelIndex skipReadOnly(CursorAction action, QModelIndex to) const;
    // What the footer paints: a keyed set's sums are added up after the grid has painted.
    QString paintedFooterText(int column);
    void followSet(int row, bool scroll = true);
    void layoutFooter();
    RecordSetModel *windowModel() const;
    int visibleRows() const;
    void syncRowBar();
    void rowBarMoved(int top);
    void recenter(int top, bool follow = true);
    void recenterLater();
    // The selection as ranges of the set's rows, and a selection made of such ranges.
    QList<RowRanges::Range> selectedRanges() const;
    void selectRanges(const QList<RowRanges::Range> &ranges);
    void forgetSelection();
    ColumnKind kindOf(int column) const;

    RecordSet *m_set = nullptr;
    QString m_key;
    bool m_editable = false;
    bool m_footerVisible = false;
    bool m_syncing = false;
    bool m_removing = false;
    bool m_sumsPending = false;
    bool m_windowing = false;
    bool m_recenterPending = false;
    QScrollBar *m_rowBar = nullptr;
    RowRanges m_offWindow;
    mutable QHash<int, ColumnKind> m_kinds;
    // Where Shift extends from: the last row made current without Shift.
    int m_anchor = -1;
    // The modifiers of the key or click being handled; none for moves made by code.
    Qt::KeyboardModifiers m_inputMods;
    QSet<int> m_sumColumns;
    QSet<int> m_buttonColumns;
    QSet<QString> m_readOnlyFields;
    QList<SortMarker> m_markers;
    mutable QHash<int, QString> m_sums;
    GridFooter *m_footer = nullptr;
    EllipsisDelegate *m_delegate = nullptr;
    QString m_search;
    QTimer m_searchReset;
    QList<QMetaObject::Connection> m_setLinks;
};
