/*
 * A table view over a RecordSet's model that keeps the view's cursor, selection and title sort
 * arrows in step with the set, and formats, sums, copies, pastes, deletes and type-ahead searches
 * its rows. When the model holds only a window of the set's rows, a separate row scroll bar spans
 * the whole set, and scrolling, the cursor keys and recentering move the window so the rows shown
 * stay loaded. Row numbers kept outside the view (the shift anchor, off-window selection) are set
 * rows; rowOf and indexOf convert between them and model rows. The flags m_syncing, m_windowing
 * and m_removing mark changes the grid or the set is making itself, so the view's handlers do not
 * echo them back to the set. MarkerHeader, GridFooter and EllipsisDelegate read sort markers, sums
 * and cell formatting back from the grid when they paint.
 */
#include "datagrid.h"

#include "celleditdelegate.h"
#include "gridsettings.h"
#include "model/database.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "model/schema.h"
#include "seams.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <optional>

#include <algorithm>

namespace {

// Four fixed decimals, then trailing zeros and a bare trailing dot are stripped: 12.5 gives
// "12.5000" and then "12.5", 3 gives "3.0000" and then "3".
QString numberText(double v)
{
    return QString::number(v, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Stored values for pasted text: numbers as numbers, empty cells as nothing.
QVariant fromPasted(const QString &text, QMetaType type)
{
    // An empty cell becomes a null QVariant, not an empty string.
    if (text.isEmpty())
        return {};
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    // Numeric columns take the text only when it parses as a double; text that does not parse is
    // stored unchanged as a string.
    case QMetaType::Double: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return text;
        // Double columns keep the parsed double; Int and LongLong columns convert the same text
        // again with toLongLong.
        return type.id() == QMetaType::Double ? QVariant(d) : QVariant(text.toLongLong());
    }
    default:
        return text;
    }
}

} // namespace

// Titles that paint every sort marker, not just one as QHeaderView would.
class MarkerHeader : public QHeaderView
{
public:
    // Horizontal header parented to the grid; the grid pointer is kept to read the current sort
    // markers at paint time.
    MarkerHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    // Paints the normal section first, inside save/restore so its painter state does not leak into
    // the arrows, then one triangle for each marker on this logical column.
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        painter->save();
        QHeaderView::paintSection(painter, rect, logical);
        painter->restore();
        // Markers are read from the grid on every paint, so setSortMarkers only needs to repaint
        // the header viewport.
        const QList<SortMarker> markers = m_grid->sortMarkers();
        for (const SortMarker &m : markers) {
            if (m.column != logical)
                continue;
            // With s = 4 each triangle is 8 pixels wide and 4 high, centred 8 pixels in from the
            // section's right edge.
            const int s = 4;
            const QPoint c(rect.right() - 8, rect.center().y());
            QPolygon tri;
            // An up marker points its apex upward; followSetOrder sets up from a sort key's
            // descending flag, so an upward arrow means descending.
            if (m.up)
                tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2)
                    << QPoint(c.x(), c.y() - s / 2);
            else
                tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2)
                    << QPoint(c.x(), c.y() + s / 2);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette().color(QPalette::WindowText));
            painter->drawPolygon(tri);
            painter->restore();
        }
    }

private:
    DataGrid *m_grid;
};

// The sums row under the table, aligned with the title sections.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    // Fills the footer, draws a separator along its top and writes each sum column's text in the
    // rectangle under its title section.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        p.setPen(palette().color(QPalette::ButtonText));
        const QHeaderView *h = m_grid->horizontalHeader();
        for (int c : m_grid->sumColumns()) {
            if (h->isSectionHidden(c))
                continue;
            // sectionViewportPosition includes horizontal scrolling and moved sections, and the
            // footer starts at the viewport's left edge, so each sum stays under its column.
            const QRect r(h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            // Sections scrolled wholly out of sight are skipped, which also avoids asking for
            // their sums.
            if (r.right() < 0 || r.left() > width())
                continue;
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                       m_grid->paintedFooterText(c));
        }
    }

private:
    DataGrid *m_grid;
};

// What a column holds, from the table it comes from (or, for a statement over several tables,
// the first table with a column of that name).
ColumnKind displayKind(const RecordSet *set, int column)
{
    const QString field = set->fieldName(column);
    // The set's own table first, else the first table with a column of that name (views).
    const ColumnDef *def = Schema::columnDef(set->updateTable(), field);
    // The loop breaks as soon as a definition is found, so the set's update table wins and then
    // the first table in Schema::tables() order.
    for (const TableDef &t : Schema::tables()) {
        if (def)
            break;
        def = Schema::columnDef(QLatin1String(t.name), field);
    }
    std::optional<ColumnKind> kind;
    if (def)
        kind = def->kind;
    // The fees and totals of a bill are stored as plain numbers, but they are amounts.
    static const QStringList billAmounts = {"baozhuang", "tihuo", "baojia", "baojia1",
                                            "zafei",     "ys",    "hj"};
    // These field names are Money whatever the schema says, matched case-insensitively.
    if (billAmounts.contains(field, Qt::CaseInsensitive))
        kind = ColumnKind::Money;
    // A column found in no table is treated as Text.
    return kind.value_or(ColumnKind::Text);
}

// Cells shown one way in every grid: amounts right-aligned with two decimals, other numbers
// right-aligned, flags as a tick. An ellipsis button look at the right of a cell where the
// settings ask for one; it does nothing when pressed.
class EllipsisDelegate : public CellEditDelegate
{
public:
    EllipsisDelegate(DataGrid *grid) : CellEditDelegate(grid), m_grid(grid) {}

protected:
    // Keeps the base style setup, then replaces the text and alignment with the grid's kind-based
    // formatting instead of the model's display role.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = m_grid->shownText(index);
        option->displayAlignment = m_grid->shownAlignment(index);
    }

public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (!m_grid->buttonColumns().contains(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The button is as wide as the row is high, at most 18 pixels; for a 22-pixel row it is 18
        // wide and the text rectangle loses 18 pixels on the right so it never runs under the
        // button.
        const int bw = std::min(option.rect.height(), 18);
        QStyleOptionViewItem text = option;
        text.rect.setRight(option.rect.right() - bw);
        QStyledItemDelegate::paint(painter, text, index);
        const QRect button(option.rect.right() - bw + 1, option.rect.top() + 1, bw - 1,
                           option.rect.height() - 2);
        painter->save();
        painter->fillRect(button, option.palette.color(QPalette::Button));
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        painter->setPen(option.palette.color(QPalette::ButtonText));
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("…"));
        painter->restore();
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    // Set first so that every horizontalHeader() call below configures the marker header.
    setHorizontalHeader(new MarkerHeader(this));
    QHeaderView *h = horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    // A title click sorts; it must not select the whole column as QTableView would.
    disconnect(h, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(h, &QHeaderView::sectionEntered, this, nullptr);
    // Ctrl held adds this column to the existing sort; a plain click replaces it.
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        titleClicked(logical, QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // The footer lays its sums out from section positions, so any resize or move repaints it;
    // m_footer is still null here and is created further down.
    connect(h, &QHeaderView::sectionResized, this, [this] {
        if (m_footer)
            m_footer->update();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        if (m_footer)
            m_footer->update();
    });

    // Half a million rows: fixed row heights, so nothing is measured per row.
    QHeaderView *v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setDefaultSectionSize(fontMetrics().height() + 6);
    v->setVisible(false);
    // Per-item scrolling makes the vertical scroll bar's value a model row number, which topRow
    // adds to the window start.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // When the model is windowed this bar spans every row of the set in place of the built-in bar;
    // syncRowBar shows and sizes it.
    m_rowBar = new QScrollBar(Qt::Vertical, this);
    m_rowBar->setObjectName(QStringLiteral("rowBar"));
    m_rowBar->hide();
    connect(m_rowBar, &QScrollBar::valueChanged, this, &DataGrid::rowBarMoved);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    // Editing stays off until setEditable turns it on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    m_delegate = new EllipsisDelegate(this);
    setItemDelegate(m_delegate);
    m_footer = new GridFooter(this);
    m_footer->hide();

    // The typed search text is cleared 1.5 seconds after the last key, since each key restarts the
    // timer.
    m_searchReset.setSingleShot(true);
    m_searchReset.setInterval(1500);
    connect(&m_searchReset, &QTimer::timeout, this, [this] { m_search.clear(); });
}

DataGrid::~DataGrid() = default;

// Binds the grid to a new set, or to none; every connection kept in m_setLinks is dropped first so
// an old set can no longer reach this grid.
void DataGrid::setRecordSet(RecordSet *set)
{
    for (const auto &c : std::as_const(m_setLinks))
        disconnect(c);
    m_setLinks.clear();
    m_set = set;
    forgetSelection();
    m_kinds.clear();
    m_markers.clear();
    m_sums.clear();
    if (!set) {
        // No set: the view is left with no model and the caches above stay empty.
        setModel(nullptr);
        return;
    }
    RecordSetModel *model = set->model();
    // The model takes the grid's current editable flag, so setEditable may be called before or
    // after the set is given.
    model->setEditable(m_editable);
    // While rows go, the view moves its cursor before the set has dropped them; the set
    // announces its own current row afterwards. (Connected before the view's own handlers.)
    m_setLinks << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                          [this] { m_removing = true; });
    m_setLinks << connect(model, &QAbstractItemModel::rowsRemoved, this,
                          [this] { m_removing = false; });
    setModel(model);
    // The set's own current-row changes move the view, except those the grid itself caused in
    // currentChanged, where m_syncing is set.
    m_setLinks << connect(set, &RecordSet::currentRowChanged, this, [this](int row) {
        if (!m_syncing)
            followSet(row);
    });
    // Drops cached sums and repaints the footer, which recomputes them on its next paint.
    auto sumsStale = [this] {
        m_sums.clear();
        if (m_footer)
            m_footer->update();
    };
    m_setLinks << connect(set, &RecordSet::wasReset, this, sumsStale);
    // A reread may bring a new statement with other columns, so cached column kinds are dropped
    // too.
    m_setLinks << connect(set, &RecordSet::wasReset, this, [this] { m_kinds.clear(); });
    // The title arrows tell the order the rows are in, whoever reread or sorted them.
    m_setLinks << connect(set, &RecordSet::wasReset, this, &DataGrid::followSetOrder);
    // Rows that came or went, or a new statement, make kept row numbers wrong.
    const auto forget = [this] { forgetSelection(); };
    m_setLinks << connect(set, &RecordSet::wasReset, this, forget);
    m_setLinks << connect(set, &RecordSet::rowsInserted, this, forget);
    m_setLinks << connect(set, &RecordSet::rowsRemoved, this, forget);
    m_setLinks << connect(set, &RecordSet::rowsInserted, this, sumsStale);
    m_setLinks << connect(set, &RecordSet::rowsRemoved, this, sumsStale);
    m_setLinks << connect(set, &RecordSet::rowChanged, this, sumsStale);
    // A single changed field only invalidates sums when that field is one of the summed columns.
    m_setLinks << connect(set, &RecordSet::fieldChanged, this, [this, sumsStale](int, int field) {
        if (m_sumColumns.contains(field))
            sumsStale();
    });
    // Brings the cursor and the title arrows in line with the set's present state.
    followSet(set->currentRow());
    followSetOrder();
}

// Editing needs both the model's editable flag and edit triggers; typing any key then opens an
// editor, which is why type-ahead search runs only when the grid is not editable.
void DataGrid::setEditable(bool on)
{
    m_editable = on;
    if (m_set)
        m_set->model()->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

// updateGeometries reaches layoutFooter, which reserves or releases the viewport's bottom margin
// for the footer.
void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    updateGeometries();
}

// New sum columns discard every cached sum.
void DataGrid::setSumColumns(const QSet<int> &columns)
{
    m_sumColumns = columns;
    m_sums.clear();
    m_footer->update();
}

// The delegate reads buttonColumns on each paint, so a viewport repaint is enough.
void DataGrid::setButtonColumns(const QSet<int> &columns)
{
    m_buttonColumns = columns;
    viewport()->update();
}

// Returns a summed column's text, computing it once per column and caching it in m_sums until rows
// or fields change.
QString DataGrid::footerText(int column) const
{
    if (!m_set || !m_set->isOpen() || !m_sumColumns.contains(column))
        return {};
    // A failed sum is cached too, as empty text, so it is not retried until the cache is cleared.
    auto it = m_sums.constFind(column);
    if (it != m_sums.constEnd())
        return *it;
    // A paged set adds up every row in the database, not only the pages read so far.
    bool ok = false;
    const double sum = m_set->sum(m_set->fieldName(column), &ok);
    QString text;
    // Money shows two decimals, other kinds go through numberText: a sum of 1234.5 shows "1234.50"
    // for Money and "1234.5" otherwise.
    if (ok)
        text = kindOf(column) == ColumnKind::Money ? QString::number(sum, 'f', 2) : numberText(sum);
    m_sums.insert(column, text);
    return text;
}

// What the footer paints: cached, closed or non-keyed sets answer at once through footerText;
// otherwise the text is empty for now.
QString DataGrid::paintedFooterText(int column)
{
    if (!m_set || !m_set->isOpen() || !m_set->isKeyed() || m_sums.contains(column))
        return footerText(column);
    // A sum over a large list reads every row of the table; the rows show first.
    if (!m_sumsPending) {
        m_sumsPending = true;
        // m_sumsPending lets only one deferred pass be queued however many columns ask during a
        // paint; that pass computes every visible sum column and repaints the footer.
        QTimer::singleShot(0, this, [this] {
            m_sumsPending = false;
            for (int c : std::as_const(m_sumColumns))
                if (!isColumnHidden(c))
                    footerText(c);
            m_footer->update();
        });
    }
    return {};
}

// Logical indices of the visible columns in their on-screen order; clipboard text and pasted cells
// follow this order.
QList<int> DataGrid::shownColumns() const
{
    QList<int> out;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void DataGrid::setSortMarkers(const QList<SortMarker> &markers)
{
    m_markers = markers;
    horizontalHeader()->viewport()->update();
}

// Rebuilds the title arrows from the set's sort keys; an empty key list clears them.
void DataGrid::followSetOrder()
{
    if (!m_set)
        return;
    QList<SortMarker> markers;
    for (const SortKey &key : m_set->sortKeys()) {
        const int column = m_set->fieldIndex(key.field);
        if (column < 0)
            return; // an order the titles cannot show: leave them as they are
        markers << SortMarker{column, key.descending};
    }
    // The header is repainted only when column or direction actually differ, order included.
    const bool same = std::equal(markers.cbegin(), markers.cend(), m_markers.cbegin(),
                                 m_markers.cend(), [](const SortMarker &a, const SortMarker &b) {
                                     return a.column == b.column && a.up == b.up;
                                 });
    if (!same)
        setSortMarkers(markers);
}

// Example: with markers [{2, down}], a plain click on 2 gives [{2, up}], a plain click on 5 gives
// [{5, down}], and a Ctrl click on 5 gives [{2, down}, {5, down}].
void DataGrid::titleClicked(int column, bool add)
{
    if (!m_set || column < 0)
        return;
    QList<SortMarker> markers = m_markers;
    auto it = std::find_if(markers.begin(), markers.end(),
                           [column](const SortMarker &m) { return m.column == column; });
    if (add) {
        if (it != markers.end())
            it->up = !it->up;
        else
            markers << SortMarker{column, false};
    } else {
        // A plain click flips the direction only if this column was already marked; otherwise it
        // starts with up false.
        const bool up = it != markers.end() ? !it->up : false;
        markers = {SortMarker{column, up}};
    }
    setSortMarkers(markers);
    // The new markers are shown first and then handed with the grid and set to SortByTitleMarkers.
    SortByTitleMarkers(this, m_set);
}

// Moves the view's cursor to set row `row`; m_syncing stops currentChanged from sending the row
// back to the set.
void DataGrid::followSet(int row, bool scroll)
{
    if (!model() || !selectionModel())
        return;
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (rowOf(currentIndex()) != row || !currentIndex().isValid()) {
        // The current column is kept if it is visible; otherwise the first shown column is used,
        // or 0 when none is shown.
        int col = currentIndex().column();
        if (col < 0 || isColumnHidden(col)) {
            const QList<int> shown = shownColumns();
            col = shown.isEmpty() ? 0 : shown.first();
        }
        // With scroll, indexOf may move the window to bring the row in; without it, a row outside
        // the window gives an invalid index and nothing changes.
        const QModelIndex idx =
            scroll ? indexOf(row, col) : model()->index(windowModel()->modelRow(row), col);
        if (idx.isValid()) {
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            m_offWindow.clear();
            m_anchor = row;
            if (scroll)
                scrollTo(idx);
        }
    }
    m_syncing = false;
}

RecordSetModel *DataGrid::windowModel() const
{
    return m_set ? m_set->model() : nullptr;
}

// Converts a model row in the window to a set row, or -1 for an invalid index or no set.
int DataGrid::rowOf(const QModelIndex &index) const
{
    if (!index.isValid() || !windowModel())
        return -1;
    return windowModel()->setRow(index.row());
}

// Returns the model index of a set row, first recentering the window without following the cursor
// when the row is not loaded; rows outside 0..rowCount-1 give an invalid index.
QModelIndex DataGrid::indexOf(int row, int column)
{
    RecordSetModel *m = windowModel();
    if (!m || row < 0 || row >= m_set->rowCount())
        return {};
    if (m->modelRow(row) < 0)
        recenter(row, false);
    return m->index(m->modelRow(row), column);
}

// Whole rows that fit in the viewport, at least 1 even before the viewport has a height.
int DataGrid::visibleRows() const
{
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// Example: a window starting at set row 1000 scrolled 37 rows down has set row 1037 at the top.
int DataGrid::topRow() const
{
    RecordSetModel *m = windowModel();
    return m ? m->windowStart() + verticalScrollBar()->value() : 0;
}

// Moves the window so that `top` sits in its middle, and keeps the current row current.
void DataGrid::recenter(int top, bool follow)
{
    RecordSetModel *m = windowModel();
    if (!m || !m->isWindowed())
        return;
    // The window is placed so `top` lands near its middle while the screenful below it stays
    // loaded: window size 1000, 20 visible rows and top 5000 give start 4510.
    const int start = top - m->windowSize() / 2 + visibleRows() / 2;
    // Nothing happens when the clamped start is the window's current start.
    if (m->windowStart() == std::clamp(start, 0, m_set->rowCount() - m->windowSize()))
        return;
    // The selection is kept as set-row ranges before the move, since model rows mean other set
    // rows afterwards.
    const QList<RowRanges::Range> kept = selectedRanges();
    // m_windowing makes currentChanged, rowBarMoved and scrollContentsBy ignore the scrolling and
    // cursor changes the move causes.
    m_windowing = true;
    m->moveWindow(start);
    // Puts `top` back as the first visible row, now counted from the new window start.
    verticalScrollBar()->setValue(top - m->windowStart());
    m_windowing = false;
    // The selection is restored after following the current row, because followSet selects with
    // ClearAndSelect.
    if (follow)
        followSet(m_set->currentRow(), false);
    if (!kept.isEmpty())
        selectRanges(kept);
}

// Defers recentering to the event loop so it does not happen inside a scroll; repeated calls
// before it runs collapse into one.
void DataGrid::recenterLater()
{
    if (m_recenterPending)
        return;
    m_recenterPending = true;
    QTimer::singleShot(0, this, [this] {
        m_recenterPending = false;
        recenter(topRow());
        syncRowBar();
    });
}

// `top` is a set row from the row bar; the window is moved only when that row or the screenful
// below it falls outside the loaded rows.
void DataGrid::rowBarMoved(int top)
{
    RecordSetModel *m = windowModel();
    if (m_windowing || !m || !m->isWindowed())
        return;
    const int inner = top - m->windowStart();
    // Example: window start 4510, 1000 rows loaded and 20 visible; top 5495 gives inner 985, and
    // 985 + 20 exceeds 1000, so the window moves.
    if (inner < 0 || inner + visibleRows() > m->rowCount())
        recenter(top);
    m_windowing = true;
    verticalScrollBar()->setValue(top - m->windowStart());
    m_windowing = false;
}

void DataGrid::syncRowBar()
{
    RecordSetModel *m = windowModel();
    const bool windowed = m && m->isWindowed();
    // Bars are swapped only when the windowed state changes: the row bar shows and the built-in
    // bar is forced off, or the reverse.
    if (windowed != !m_rowBar->isHidden()) {
        m_rowBar->setVisible(windowed);
        setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
    if (!windowed)
        return;
    const int visible = visibleRows();
    // Signals are blocked so setting the range and value does not call rowBarMoved.
    const QSignalBlocker quiet(m_rowBar);
    // The range ends where the last screenful starts: 500000 rows with 20 visible give a maximum
    // of 499980; fewer rows than fit give 0.
    m_rowBar->setRange(0, std::max(0, m_set->rowCount() - visible));
    m_rowBar->setPageStep(visible);
    m_rowBar->setSingleStep(1);
    m_rowBar->setValue(topRow());
}

// Ctrl+Home and Ctrl+End on a windowed model go to the first or last row of the whole set, keeping
// the current column.
QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    RecordSetModel *m = windowModel();
    const bool ends = action == MoveEnd || action == MoveHome;
    if (m && m->isWindowed() && ends && (modifiers & Qt::ControlModifier)) {
        // The ends of the whole set, not of the window.
        const int row = action == MoveEnd ? m_set->rowCount() - 1 : 0;
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        return indexOf(row, col);
    }
    // Every other move is the view's own, then Tab and Backtab skip read-only columns.
    return skipReadOnly(action, QTableView::moveCursor(action, modifiers));
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // m_inputMods holds the modifiers only during a mouse press or key press; a move without Shift
    // resets the anchor, and one without Shift or Ctrl drops the off-window selection.
    if (!m_syncing && !m_windowing && !m_removing && current.isValid()) {
        const Qt::KeyboardModifiers mods = m_inputMods;
        if (!(mods & Qt::ShiftModifier))
            m_anchor = rowOf(current);
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            m_offWindow.clear();
    }
    // Changes the grid, the window or a row removal caused, and rows the set already has as
    // current, are not passed to the set.
    if (m_syncing || m_removing || m_windowing || !m_set || !current.isValid() ||
        rowOf(current) == m_set->currentRow())
        return;
    m_syncing = true;
    // Changing the set's row can save the row being left; a false result shows an error prompt
    // with the set's last error.
    const bool ok = m_set->setCurrentRow(rowOf(current));
    m_syncing = false;
    if (!ok)
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("记录保存失败：%1").arg(m_set->lastError()));
    // Leaving an untouched appended row removes it, which shifts the rows after it.
    if (rowOf(currentIndex()) != m_set->currentRow())
        followSet(m_set->currentRow());
}

// Set row numbers of the selected rows, combined with the off-window selection through
// m_offWindow.rows; with nothing selected, the current row alone.
QList<int> DataGrid::selectedRowNumbers() const
{
    QList<int> rows;
    if (selectionModel()) {
        for (const QItemSelectionRange &r : selectionModel()->selection())
            for (int row = r.top(); row <= r.bottom(); ++row)
                rows << rowOf(model()->index(row, 0));
    }
    rows = m_offWindow.rows(rows);
    if (rows.isEmpty() && currentIndex().isValid())
        rows << rowOf(currentIndex());
    return rows;
}

// The view selects only the loaded rows; the whole set's range is given to keepOutside with the
// window bounds, the same split selectRanges uses, so rows outside the window count as selected
// too.
void DataGrid::selectAll()
{
    QTableView::selectAll();
    m_offWindow.clear();
    RecordSetModel *m = windowModel();
    if (m && m->isWindowed() && m_set->rowCount() > 0)
        m_offWindow.keepOutside({{0, m_set->rowCount() - 1}}, m->windowStart(),
                                m->windowStart() + m->rowCount() - 1);
}

// Set-row ranges from both the off-window part and the view's selection, converted through rowOf.
QList<RowRanges::Range> DataGrid::selectedRanges() const
{
    QList<RowRanges::Range> out = m_offWindow.ranges();
    if (selectionModel()) {
        for (const QItemSelectionRange &r : selectionModel()->selection())
            out.append({rowOf(model()->index(r.top(), 0)), rowOf(model()->index(r.bottom(), 0))});
    }
    return out;
}

// Replaces the whole selection with the given set-row ranges; keepOutside returns the parts inside
// the window and the view selects those across all columns.
void DataGrid::selectRanges(const QList<RowRanges::Range> &ranges)
{
    RecordSetModel *m = windowModel();
    if (!m || !selectionModel())
        return;
    m_offWindow.clear();
    // Inside ranges become model rows by subtracting the window start: set rows 4600..4620 in a
    // window from 4510 select model rows 90..110.
    const int first = m->windowStart();
    const QList<RowRanges::Range> inside =
        m_offWindow.keepOutside(ranges, first, first + m->rowCount() - 1);
    QItemSelection selection;
    for (const RowRanges::Range &r : inside)
        selection.select(m->index(r.first - first, 0),
                         m->index(r.last - first, m->columnCount() - 1));
    selectionModel()->select(selection,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Caches one kind per column in m_kinds, which rereads and setRecordSet clear.
ColumnKind DataGrid::kindOf(int column) const
{
    // Asked for every painted cell: looked up once per column of the statement.
    if (const auto it = m_kinds.constFind(column); it != m_kinds.constEnd())
        return *it;
    const ColumnKind kind = displayKind(m_set, column);
    m_kinds.insert(column, kind);
    return kind;
}

// Clears the set-row bookkeeping that row insertions, removals and rereads would make wrong.
void DataGrid::forgetSelection()
{
    m_offWindow.clear();
    m_anchor = -1;
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    // The scope guard clears the modifiers when the handler returns, so cursor changes made by
    // code later see none.
    m_inputMods = event->modifiers();
    const auto done = qScopeGuard([this] { m_inputMods = {}; });
    QTableView::mousePressEvent(event);
}

// Shift-extension on a windowed model is done in set rows, from m_anchor to the current row,
// whether or not the anchor is still loaded.
void DataGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    RecordSetModel *m = windowModel();
    const Qt::KeyboardModifiers mods = m_inputMods;
    if (m && m->isWindowed() && (mods & Qt::ShiftModifier) && m_anchor >= 0 &&
        currentIndex().isValid()) {
        // The view's own anchor does not live through a window move: extend from ours.
        const int row = rowOf(currentIndex());
        QList<RowRanges::Range> ranges;
        // Shift with Ctrl adds the new range to what is already selected instead of replacing it.
        if (mods & Qt::ControlModifier)
            ranges = selectedRanges();
        // Example: anchor 100 and current row 2300 select set rows 100..2300.
        ranges.append({std::min(m_anchor, row), std::max(m_anchor, row)});
        selectRanges(ranges);
        return;
    }
    // A clearing selection also drops the off-window part.
    if (command & QItemSelectionModel::Clear)
        m_offWindow.clear();
    QTableView::setSelection(rect, command);
}

// One line per row and one tab-separated cell per shown column; tabs and line breaks inside a cell
// become spaces and carriage returns go, so the text splits back the same way in pasteRows.
QString DataGrid::rowsAsText(const QList<int> &rows) const
{
    if (!m_set)
        return {};
    const QList<int> cols = shownColumns();
    QStringList lines;
    for (int r : rows) {
        QStringList cells;
        for (int c : cols) {
            QString t = windowModel()->cellText(r, c);
            t.replace(u'\t', u' ').replace(u'\n', u' ').remove(u'\r');
            cells << t;
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void DataGrid::copyRows()
{
    const QList<int> rows = selectedRowNumbers();
    if (!rows.isEmpty())
        QApplication::clipboard()->setText(rowsAsText(rows));
}

// The text is taken before the rows go and reaches the clipboard only if deleteRows reports
// success, so a declined prompt or a failed delete leaves the clipboard unchanged.
void DataGrid::cutRows()
{
    const QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty())
        return;
    const QString text = rowsAsText(rows);
    if (deleteRows(true))
        QApplication::clipboard()->setText(text);
}

// Appends and posts one row per non-blank line, its cells mapped by position onto the shown
// columns.
bool DataGrid::pasteRows(const QString &text)
{
    if (!m_set || !m_set->isOpen() || !m_editable)
        return false;
    const QList<int> cols = shownColumns();
    // A trailing line break gives an empty last line, which the blank-line check skips.
    QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line.remove(u'\r');
        const QStringList cells = line.split(u'\t');
        if (line.trimmed().isEmpty())
            continue;
        // A failed append stops the paste with an error prompt.
        const int row = m_set->append();
        if (row < 0) {
            Prompt::error(this, QStringLiteral("错误"),
                          QStringLiteral("记录保存失败：%1").arg(m_set->lastError()));
            return false;
        }
        // Extra cells are ignored and missing ones leave their columns unset; each cell is
        // converted by fromPasted for its field type.
        for (int i = 0; i < cols.size() && i < cells.size(); ++i)
            m_set->setValue(row, cols[i], fromPasted(cells[i], m_set->fieldType(cols[i])));
        // A row that will not post is cancelled and the paste stops; rows posted before it stay.
        if (!m_set->post()) {
            const QString reason = m_set->lastError();
            m_set->cancel();
            Prompt::error(this, QStringLiteral("错误"),
                          QStringLiteral("粘贴的记录无法保存：%1").arg(reason));
            return false;
        }
    }
    return true;
}

// Deletes the selected set rows, asking first when `ask` is true.
bool DataGrid::deleteRows(bool ask)
{
    if (!m_set || !m_editable)
        return false;
    const QList<int> rows = selectedRowNumbers();
    if (rows.isEmpty())
        return false;
    // The confirmation shows how many rows will be deleted.
    if (ask &&
        !Prompt::askDangerous(this, QStringLiteral("提示"),
                              QStringLiteral("确定要删除选中的 %1 条记录吗？").arg(rows.size())))
        return false;
    // From the bottom up, so the row numbers still to delete stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The first failure stops with an error prompt; rows already removed stay removed.
        if (!m_set->remove(*it)) {
            Prompt::error(this, QStringLiteral("错误"),
                          QStringLiteral("删除记录失败：%1").arg(m_set->lastError()));
            return false;
        }
    }
    return true;
}

// Type-ahead searches the first visible column with a sort marker, else the first shown column, or
// -1 when no column is shown.
int DataGrid::searchColumn() const
{
    for (const SortMarker &m : m_markers)
        if (!isColumnHidden(m.column))
            return m.column;
    const QList<int> shown = shownColumns();
    return shown.isEmpty() ? -1 : shown.first();
}

bool DataGrid::searchFor(const QString &text)
{
    const int col = searchColumn();
    if (!m_set || col < 0 || text.isEmpty())
        return false;
    const int n = m_set->rowCount();
    // The search starts at the current row itself, so a longer prefix that still matches keeps the
    // cursor where it is.
    const int start = std::max(rowOf(currentIndex()), 0);
    for (int i = 0; i < n; ++i) {
        // Rows wrap around the set: with 10 rows and current row 7, rows 7, 8, 9, 0 … 6 are tried
        // in that order.
        const int row = (start + i) % n;
        const QString cell = RecordSetModel::displayText(m_set->value(row, col));
        // Matches a case-insensitive prefix of the set value's display text, not of the
        // kind-formatted text.
        if (cell.startsWith(text, Qt::CaseInsensitive)) {
            // indexOf moves the window when the found row is not loaded.
            const QModelIndex idx = indexOf(row, col);
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            scrollTo(idx);
            return true;
        }
    }
    return false;
}

// Field names are stored lowercased, so isReadOnlyColumn matches them case-insensitively.
void DataGrid::setReadOnlyFields(const QStringList &fields)
{
    m_readOnlyFields.clear();
    for (const QString &f : fields)
        m_readOnlyFields.insert(f.toLower());
}

bool DataGrid::isReadOnlyColumn(int column) const
{
    return m_set && m_readOnlyFields.contains(m_set->fieldName(column).toLower());
}

// Used after the view's own Tab or Backtab move to pass over read-only columns.
QModelIndex DataGrid::skipReadOnly(CursorAction action, QModelIndex to) const
{
    // Any other move, or an invalid target, is returned unchanged.
    if ((action != MoveNext && action != MovePrevious) || !to.isValid() || !model())
        return to;
    // Tab passes over the computed cells, to the next cell that takes input.
    const QHeaderView *h = horizontalHeader();
    const int columns = model()->columnCount();
    const int rows = model()->rowCount();
    const int step = action == MoveNext ? 1 : -1;
    int row = to.row();
    int visual = h->visualIndex(to.column());
    // The outer loop runs while the target column is read-only, at most twice the column count, so
    // a grid where every column is read-only still ends.
    for (int guard = 0; guard < columns * 2 && isReadOnlyColumn(h->logicalIndex(visual)); ++guard) {
        for (int tries = 0; tries < columns; ++tries) {
            visual += step;
            if (visual >= columns) {
                visual = 0;
                // Past the last column Tab wraps to the next row; on the last row it stays on that
                // row, and Backtab does the same at the first.
                row = row + 1 < rows ? row + 1 : row;
            } else if (visual < 0) {
                visual = columns - 1;
                row = row > 0 ? row - 1 : row;
            }
            if (!h->isSectionHidden(h->logicalIndex(visual)))
                break;
        }
    }
    // The result keeps the row and logical column reached, which may still be read-only when the
    // guard ran out.
    return model()->index(row, h->logicalIndex(visual));
}

// Copy and select-all always work; cut, paste and Delete need an editable grid with no cell editor
// open, and type-ahead needs a read-only grid.
void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Modifiers are held only for this key's handling, like in mousePressEvent.
    m_inputMods = event->modifiers();
    const auto done = qScopeGuard([this] { m_inputMods = {}; });
    if (event->matches(QKeySequence::Copy)) {
        copyRows();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (m_editable && state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::Cut)) {
            cutRows();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteRows(QApplication::clipboard()->text());
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            deleteRows(true);
            return;
        }
    }
    const QString text = event->text();
    // Printable keys without Ctrl or Alt add to the search text; with edits allowed they fall
    // through to the view and open an editor.
    if (!m_editable && !text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_search += text;
        m_searchReset.start();
        searchFor(m_search);
        return;
    }
    QTableView::keyPressEvent(event);
}

// Laid out after the base, which has just set the viewport and scroll bars.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    layoutFooter();
}

// Reserves viewport margins for the footer below and the row bar on the right, then places both
// just outside the viewport.
void DataGrid::layoutFooter()
{
    if (!m_footer)
        return;
    // The footer is one text line plus 8 pixels high, or takes no room when hidden.
    const int h = m_footerVisible ? fontMetrics().height() + 8 : 0;
    syncRowBar();
    const int w = m_rowBar->isHidden() ? 0 : m_rowBar->sizeHint().width();
    const QMargins m = viewportMargins();
    // Margins are set only when they change, so repeated layout passes do not set them again.
    if (m.bottom() != h || m.right() != w)
        setViewportMargins(m.left(), m.top(), w, h);
    // The row bar takes the viewport's height, to the right of it.
    if (w > 0) {
        const QRect vg = viewport()->geometry();
        m_rowBar->setGeometry(vg.right() + 1, vg.top(), w, vg.height());
    }
    if (m_footerVisible) {
        const QRect vg = viewport()->geometry();
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), h);
        // Raised so the footer is drawn above the view's other child widgets.
        m_footer->raise();
        m_footer->update();
    }
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutFooter();
}

// Keeps the footer and row bar in step with scrolling and moves the window on when the view nears
// the edge of its loaded rows.
void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Horizontal scrolling moves the sections the footer aligns to.
    if (dx && m_footer)
        m_footer->update();
    RecordSetModel *m = windowModel();
    if (!dy || m_windowing || !m || !m->isWindowed())
        return;
    {
        // Signals are blocked so updating the row bar does not run rowBarMoved back.
        const QSignalBlocker quiet(m_rowBar);
        m_rowBar->setValue(topRow());
    }
    // Near an edge of the window that is not the set's: move the window on.
    const int inner = verticalScrollBar()->value();
    // Example: a 1000-row window gives a margin of 200 rows; scrolling within 200 rows of its top,
    // or of its bottom, moves the window unless it already reaches that end of the set.
    const int margin = m->windowSize() / 5;
    const bool nearTop = inner < margin && m->windowStart() > 0;
    const bool nearEnd = inner + visibleRows() > m->rowCount() - margin &&
                         m->windowStart() + m->rowCount() < m_set->rowCount();
    // Deferred so the window does not move in the middle of the current scroll.
    if (nearTop || nearEnd)
        recenterLater();
}

// Text to paint for a cell; columns beyond the set's fields, null values and empty values keep the
// model's display text.
QString DataGrid::shownText(const QModelIndex &index) const
{
    const QString plain = index.data(Qt::DisplayRole).toString();
    if (!m_set || index.column() >= m_set->fieldCount())
        return plain;
    const QVariant value = index.data(Qt::EditRole);
    // Formatting below applies only to a value that is present and not empty.
    if (value.isNull() || value.toString().isEmpty())
        return plain;
    switch (kindOf(index.column())) {
    case ColumnKind::Money: {
        bool ok = false;
        const double amount = value.toDouble(&ok);
        return ok ? QString::number(amount, 'f', 2) : plain;
    }
    // Flags show a tick for "true" or any non-zero integer and nothing otherwise; Money shows two
    // decimals, so 12.5 appears as "12.50".
    case ColumnKind::Bit:
        return (value.toString() == QLatin1String("true") || value.toInt() != 0)
                   ? QStringLiteral("✓")
                   : QString();
    default:
        return plain;
    }
}

// Numeric kinds are right-aligned and flags centred; other kinds, and columns beyond the set's
// fields, are left-aligned.
Qt::Alignment DataGrid::shownAlignment(const QModelIndex &index) const
{
    if (!m_set || index.column() >= m_set->fieldCount())
        return Qt::AlignLeft | Qt::AlignVCenter;
    switch (kindOf(index.column())) {
    case ColumnKind::Money:
    case ColumnKind::Int:
    case ColumnKind::Float:
    case ColumnKind::Identity:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnKind::Bit:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
