/*
 * Lays out a template's bands over report data into a ReportDocument. run calls pass, which resets
 * its state, works out the aggregate totals, opens the first page and places the report title
 * bands, each master band with its group bands, and then the summary bands. Each band goes through
 * lay (expand texts, grow stretched ones, move down what lies below) and then place or put, which
 * splits it across pages when it does not fit; newPage finishes the page's footers and checks the
 * page limit and the progress callback. When [Pages] appears, run either runs pass again with the
 * count known, or expands only the texts it recorded.
 */
#include "reportrenderer.h"

#include "barcode.h"
#include "reportexpression.h"

#include <QFile>
#include <QFontMetricsF>

namespace {

// The key is lower-cased, so an aggregate is found whatever case the template used: SUM, S, number
// and MasterData1 give "sum|s|number|masterdata1".
QString totalKey(const QString &function, const QString &set, const QString &field,
                 const QString &band)
{
    return (function + u'|' + set + u'|' + field + u'|' + band).toLower();
}

// Every field of `set` the template names, in fields or in aggregates.
QStringList fieldsOf(const ReportTemplate &tpl, const QString &set)
{
    // The fields named in object texts and in group conditions, each kept once in its first
    // spelling (ignoring case); placeMaster asks the data for just these columns.
    QStringList out;
    for (const ReportBand &band : tpl.bands)
        for (const ReportObject &o : band.objects)
            for (const auto &ref : ReportExpression::references(o.text))
                if (!ref.field.isEmpty() && ref.set.compare(set, Qt::CaseInsensitive) == 0 &&
                    !out.contains(ref.field, Qt::CaseInsensitive))
                    out << ref.field;
    for (const ReportBand &band : tpl.bands)
        for (const auto &ref : ReportExpression::references(band.condition))
            if (ref.set.compare(set, Qt::CaseInsensitive) == 0 &&
                !out.contains(ref.field, Qt::CaseInsensitive))
                out << ref.field;
    return out;
}

// The height a text needs, wrapped within its width as PagePainter draws it.
double wrappedHeight(const PlacedItem &item)
{
    if (item.text.isEmpty())
        return 0;
    // At 10 pixels per millimetre a 10-point font is 10 × 25.4 / 72 × 10 ≈ 35 pixels; the measured
    // height is divided by 10 again to give millimetres.
    constexpr double kPerMm = 10; // measured large, away from hinting at small sizes
    constexpr double kPad = 0.5;  // PagePainter's inner margin on each side
    QFont f = item.font();
    f.setPixelSize(std::max(1, qRound(item.fontSize * 25.4 / 72 * kPerMm)));
    // The width loses the inner margin on both sides and is kept at least 1, so a very narrow text
    // can still be measured; the height of 1e6 leaves the wrapping unbounded.
    const double width = std::max(1.0, (item.rect.width() - 2 * kPad) * kPerMm);
    const QRectF need = QFontMetricsF(f).boundingRect(
        QRectF(0, 0, width, 1e6), int(item.align) | Qt::TextWordWrap, item.text);
    return need.height() / kPerMm;
}

double topOf(const ReportObject &o)
{
    return o.rect.normalized().top();
}

double bottomOf(const ReportObject &o)
{
    return o.rect.normalized().bottom();
}

} // namespace

// Fields read the current row of their set; aggregates come from the prepared totals.
class ReportRenderer::Scope : public ReportScope
{
public:
    // Holds references to the data and the totals, so it must not outlive them; page is counted
    // from 1.
    Scope(const ReportData &data, const QHash<QString, QVariant> &totals, int page, int pages)
        : m_data(data), m_totals(totals), m_page(page), m_pages(pages)
    {
    }

    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        return m_data.current(set, name);
    }

    std::optional<QVariant> aggregate(const QString &function, const QString &set,
                                      const QString &name, const QString &band) const override
    {
        const auto it = m_totals.constFind(totalKey(function, set, name, band));
        if (it == m_totals.constEnd())
            return std::nullopt;
        return *it;
    }

    int page() const override { return m_page; }
    int pages() const override { return m_pages; }

private:
    const ReportData &m_data;
    const QHash<QString, QVariant> &m_totals;
    int m_page;
    int m_pages;
};

// A master band's row: its own set's fields come from the row being placed. Within a group
// (`first`..`last`), aggregates over the master band count that group's rows only.
class ReportRenderer::RowScope : public ReportScope
{
public:
    RowScope(const ReportScope &outer, const ReportBand &band, const ReportData::Rows &rows,
             int row, int first = -1, int last = -1)
        : m_outer(outer), m_band(band), m_rows(rows), m_row(row), m_first(first), m_last(last)
    {
    }

    // The band's own set is read from the fetched rows: a field the set lacks (known is false)
    // gives nothing, and a name that is not among the fetched columns falls through to the outer
    // scope, which reads the set's current row.
    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        // The row's own fields without asking the shared set for its current row each time.
        if (set.compare(m_band.dataSet, Qt::CaseInsensitive) == 0)
            if (const int c = column(name); c >= 0)
                return m_rows.known.value(c) ? std::optional(m_rows.rows[m_row].value(c))
                                             : std::nullopt;
        return m_outer.field(set, name);
    }

    std::optional<QVariant> aggregate(const QString &function, const QString &set,
                                      const QString &name, const QString &band) const override
    {
        // Group aggregates reuse the outer scope's check, so an aggregate that prepareAggregates
        // left out stays unknown. Only with a group range and this band's name is it worked out
        // again over rows first to last: for a group on rows 3 to 5, SUM adds just those three
        // rows.
        const std::optional<QVariant> all = m_outer.aggregate(function, set, name, band);
        if (!all || m_first < 0 || band.compare(m_band.name, Qt::CaseInsensitive) != 0)
            return all;
        const int c = column(name);
        QList<QVariant> values;
        for (int r = m_first; r <= m_last; ++r)
            values << (c >= 0 ? m_rows.rows[r].value(c) : QVariant());
        return ReportExpression::aggregate(function, values);
    }

    int page() const override { return m_outer.page(); }
    int pages() const override { return m_outer.pages(); }

private:
    int column(const QString &name) const
    {
        for (int i = 0; i < m_rows.fields.size(); ++i)
            if (m_rows.fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    const ReportScope &m_outer;
    const ReportBand &m_band;
    const ReportData::Rows &m_rows;
    int m_row;
    int m_first;
    int m_last;
};

ReportRenderer::ReportRenderer(const ReportTemplate &tpl, const ReportData &data)
    : m_tpl(tpl), m_data(data)
{
}

// The first pass runs with a page count of 0, so [Pages] shows 0 until it is filled in.
ReportDocument ReportRenderer::run()
{
    m_cancelled = false;
    ReportDocument doc = pass(0);
    if (m_cancelled)
        return cancelled();
    bool wantsPages = false;
    // fillIn stays true only if every [Pages] text sits in a page header or footer and does not
    // stretch; then the count's text cannot change any height.
    bool fillIn = true; // page headers and footers only, none stretching: fill in the count
    for (const ReportBand &b : m_tpl.bands)
        for (const ReportObject &o : b.objects)
            if (o.text.contains(QLatin1String("[Pages]"), Qt::CaseInsensitive)) {
                wantsPages = true;
                fillIn = fillIn && !o.stretch &&
                         (b.type == ReportBand::Type::PageHeader ||
                          b.type == ReportBand::Type::PageFooter);
            }
    if (!wantsPages)
        return doc;
    if (!fillIn) {
        // Otherwise the whole report is laid out again with the count from the first pass.
        doc = pass(int(doc.pages.size()));
        return m_cancelled ? cancelled() : doc;
    }
    // The layout cannot change with the count: expand those texts again, not the report.
    const int pages = int(doc.pages.size());
    // Each recorded text is expanded again with its own page number, counted from 1, and the page
    // count, using the totals still held from the pass.
    for (const auto &[page, item, object] : std::as_const(m_countedTexts)) {
        const Scope scope(m_data, m_totals, page + 1, pages);
        doc.pages[page].items[item].text =
            ReportExpression::expand(object->text, scope, nullptr, object->format);
    }
    return doc;
}

ReportDocument ReportRenderer::cancelled()
{
    ReportDocument doc;
    doc.cancelled = true;
    return doc;
}

ReportDocument ReportRenderer::pass(int pages)
{
    // Each pass starts from empty state, so a second pass does not keep the first pass's pages,
    // recorded texts or totals.
    m_doc = ReportDocument{};
    m_countedTexts.clear();
    m_pages = pages;
    m_truncated = false;
    prepareAggregates();
    startPage();
    for (const ReportBand &band : m_tpl.bands)
        if (band.type == ReportBand::Type::ReportTitle)
            placeOnce(band);
    for (const Master &m : masters())
        placeMaster(m);
    for (const ReportBand &band : m_tpl.bands)
        if (band.type == ReportBand::Type::Summary)
            placeOnce(band);
    // When placing stopped, newPage has already placed this page's footers, so finishing again
    // would place them twice.
    if (!m_truncated)
        finishPage();
    if (m_truncated && !m_cancelled)
        m_doc.problems << QStringLiteral("报表超过 %1 页，只生成了前 %1 页").arg(kMaxPages);
    return m_doc;
}

// A group header goes with the next master band, and a later header before that band replaces it;
// a group footer goes with the nearest master band before it that has none yet. With GroupHeader,
// MasterData1, GroupFooter, MasterData2, the first master band gets both and the second gets none.
QList<ReportRenderer::Master> ReportRenderer::masters() const
{
    // Group bands belong to the master band they stand next to in the template.
    QList<Master> out;
    const ReportBand *header = nullptr;
    for (const ReportBand &b : m_tpl.bands) {
        if (b.type == ReportBand::Type::GroupHeader) {
            header = &b;
        } else if (b.type == ReportBand::Type::MasterData) {
            out << Master{&b, header, nullptr};
            header = nullptr;
        } else if (b.type == ReportBand::Type::GroupFooter && !out.isEmpty() &&
                   !out.last().groupFooter) {
            out.last().groupFooter = &b;
        }
    }
    return out;
}

// Totals over every row of the band's set, worked out once per pass before anything is placed. A
// reference that is skipped here gets no key, so Scope::aggregate gives nothing and expand reports
// it as unknown.
void ReportRenderer::prepareAggregates()
{
    m_totals.clear();
    for (const ReportBand &b : m_tpl.bands)
        for (const ReportObject &o : b.objects)
            for (const auto &ref : ReportExpression::references(o.text)) {
                if (ref.function.isEmpty())
                    continue;
                const ReportBand *over = m_tpl.findBand(ref.band);
                // COUNT needs only a known master band; the other functions also need a known
                // field, in the same set as the band's.
                const bool count = ref.function == QLatin1String("COUNT");
                // An aggregate names a master band of its own data set; anything else is
                // unknown.
                if (!over || over->type != ReportBand::Type::MasterData ||
                    !m_data.has(over->dataSet) ||
                    (!count && (!m_data.hasField(ref.set, ref.field) ||
                                over->dataSet.compare(ref.set, Qt::CaseInsensitive) != 0)))
                    continue;
                const ReportData::Rows rows =
                    m_data.rows(over->dataSet, count ? QStringList() : QStringList{ref.field});
                QList<QVariant> values;
                for (const auto &row : rows.rows)
                    values << row.value(0);
                if (const auto v = ReportExpression::aggregate(ref.function, values))
                    m_totals.insert(totalKey(ref.function, ref.set, ref.field, ref.band), *v);
            }
}

// Footers are laid first so their room can be kept free: on a 297 mm page with a 10 mm bottom
// margin and a 15 mm footer, the body ends at 272. Headers and footers see the new page's number.
void ReportRenderer::startPage()
{
    const ReportPage &p = m_tpl.page;
    m_doc.pages.append(PlacedPage{p.size(), {}});
    const Scope scope(m_data, m_totals, int(m_doc.pages.size()), m_pages);
    m_footers.clear();
    m_footerBands.clear();
    double footers = 0;
    for (const ReportBand &b : m_tpl.bands)
        if (b.type == ReportBand::Type::PageFooter) {
            m_footers << lay(b, scope);
            m_footerBands << &b;
            footers += m_footers.last().height;
        }
    m_y = p.top;
    m_limit = p.size().height() - p.bottom - footers;
    // Page headers always come before column headers, whatever their order in the template.
    for (auto type : {ReportBand::Type::PageHeader, ReportBand::Type::ColumnHeader})
        for (const ReportBand &b : m_tpl.bands)
            if (b.type == type) {
                const LaidBand laid = lay(b, scope);
                put(laid, p.left, m_y, &b);
                m_y += laid.height;
            }
    // Where the body starts; place uses it to know how much room an empty page offers.
    m_bodyTop = m_y;
}

void ReportRenderer::finishPage()
{
    // Footers are stacked downward from the end of the body, in template order.
    double y = m_limit;
    for (int i = 0; i < m_footers.size(); ++i) {
        put(m_footers[i], m_tpl.page.left, y, m_footerBands[i]);
        y += m_footers[i].height;
    }
}

// The current page's footers are placed before the page limit is checked; once the limit is
// reached no page is opened, and m_truncated stops all further placing.
void ReportRenderer::newPage()
{
    finishPage();
    if (full()) {
        m_truncated = true;
        return;
    }
    // The callback gets the number of pages so far; returning false cancels, and run then gives
    // back an empty cancelled document.
    if (m_progress && !m_progress(int(m_doc.pages.size()))) {
        m_truncated = m_cancelled = true;
        return;
    }
    startPage();
}

PlacedItem ReportRenderer::placedText(const ReportObject &o, const ReportScope &scope)
{
    PlacedItem item;
    item.name = o.name;
    item.rect = o.rect;
    // Unknown expressions go into the document's problems, and fromText records whether a value
    // came from a text.
    item.text = ReportExpression::expand(o.text, scope, &m_doc.problems, o.format, &item.fromText);
    item.family = o.family.isEmpty() ? ReportTemplate::defaultFamily() : o.family;
    item.fontSize = o.fontSize;
    item.bold = o.bold;
    item.italic = o.italic;
    item.underline = o.underline;
    item.align = o.align;
    item.sides = o.sides();
    item.fill = o.fill;
    item.lineWidth = o.lineWidth;
    // A rectangle keeps its frame and fill but shows no text; its text is still expanded first, so
    // unknown names in it are reported.
    if (o.kind == ReportObject::Kind::Rect)
        item.text.clear();
    if (o.stretch)
        item.rect.setHeight(std::max(o.rect.height(), wrappedHeight(item)));
    return item;
}

PlacedItem ReportRenderer::placedPicture(const ReportObject &o)
{
    PlacedItem item;
    item.kind = PlacedItem::Kind::Picture;
    item.name = o.name;
    item.rect = o.rect;
    item.sides = o.sides();
    QByteArray bytes = o.image;
    if (bytes.isEmpty() && !o.imageFile.isEmpty()) {
        QFile f(o.imageFile);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    // Embedded bytes come first, the file second. An unreadable picture still places its frame,
    // and its problem is listed once per name or file.
    if (!item.image.loadFromData(bytes)) {
        const QString what = o.imageFile.isEmpty() ? o.name : o.imageFile;
        const QString problem = QStringLiteral("无法读取图片：") + what;
        if (!m_doc.problems.contains(problem))
            m_doc.problems << problem;
    }
    return item;
}

PlacedItem ReportRenderer::placedBarcode(const ReportObject &o, const ReportScope &scope)
{
    PlacedItem item;
    item.kind = PlacedItem::Kind::Bars;
    item.name = o.name;
    item.rect = o.rect;
    item.text = ReportExpression::expand(o.text, scope, &m_doc.problems, o.format);
    QString error;
    // An empty text draws no bars and reports no problem.
    if (!item.text.isEmpty() && !Barcode::bars(o.barcode, item.text, o.rect, &item.bars, &error))
        m_doc.problems << o.name + QStringLiteral("：") + error;
    return item;
}

void ReportRenderer::growRowsWithTheirTallest(const ReportBand &band, const QList<double> &growth,
                                              LaidBand &laid)
{
    if (std::none_of(growth.begin(), growth.end(), [](double g) { return g > 0; }))
        return;
    // A framed cell beside a grown one (same top, same bottom) grows with it, so a row of
    // cells keeps one height and its frames stay closed.
    for (int i = 0; i < band.objects.size(); ++i) {
        const ReportObject &o = band.objects[i];
        // A framed text or picture grows by the largest growth among grown objects with the same
        // top and bottom (within 1e-6); lines never do. growth itself is left unchanged: what lies
        // below is already moved by the grown cell, which has the same bottom.
        if (growth[i] > 0 || o.sides() == 0 || o.kind == ReportObject::Kind::Line)
            continue;
        double grow = 0;
        for (int j = 0; j < band.objects.size(); ++j)
            if (growth[j] > 0 && std::abs(topOf(band.objects[j]) - topOf(o)) < 1e-6 &&
                std::abs(bottomOf(band.objects[j]) - bottomOf(o)) < 1e-6)
                grow = std::max(grow, growth[j]);
        if (grow > 0)
            laid.items[i].rect.setHeight(laid.items[i].rect.height() + grow);
    }
}

ReportRenderer::LaidBand ReportRenderer::lay(const ReportBand &band, const ReportScope &scope)
{
    LaidBand laid;
    QList<double> growth; // by object: how much taller its stretching made it
    for (const ReportObject &o : band.objects) {
        PlacedItem item;
        switch (o.kind) {
        case ReportObject::Kind::Line:
            item.kind = PlacedItem::Kind::Line;
            item.name = o.name;
            item.line = QLineF(o.rect.topLeft(), o.rect.bottomRight());
            item.lineWidth = o.lineWidth;
            break;
        case ReportObject::Kind::Picture:
            item = placedPicture(o);
            break;
        case ReportObject::Kind::Barcode:
            item = placedBarcode(o, scope);
            break;
        case ReportObject::Kind::Text:
        case ReportObject::Kind::Rect:
            item = placedText(o, scope);
            break;
        }
        // Only texts can grow; pictures, bar codes and lines count 0.
        growth << (item.kind == PlacedItem::Kind::Text ? item.rect.height() - o.rect.height() : 0);
        laid.items << item;
    }
    growRowsWithTheirTallest(band, growth, laid);
    // Whatever lies under a grown text moves down by as much; the band keeps its room below.
    double extra = 0;
    // Each object moves down by the largest growth of any other grown object whose bottom is at or
    // above its top, and the band grows by the largest shift plus own growth. In a band 20 high,
    // text A at 0 to 5 that grows by 4 moves B at 6 to 8 down by 4, and the band becomes 24 high.
    for (int i = 0; i < band.objects.size(); ++i) {
        double shift = 0;
        for (int j = 0; j < band.objects.size(); ++j)
            if (j != i && growth[j] > 0 &&
                topOf(band.objects[i]) >= bottomOf(band.objects[j]) - 1e-6)
                shift = std::max(shift, growth[j]);
        laid.items[i].translate(0, shift);
        extra = std::max(extra, shift + growth[i]);
    }
    laid.height = band.height + extra;
    return laid;
}

void ReportRenderer::put(const LaidBand &laid, double x, double y, const ReportBand *band)
{
    // Items go onto the last page, moved from band positions to page positions. Only calls that
    // pass the band record [Pages] texts, by page and item index; startPage and finishPage pass
    // it, which covers the headers and footers that run fills in.
    PlacedPage &page = m_doc.pages.last();
    for (int i = 0; i < laid.items.size(); ++i) {
        PlacedItem item = laid.items[i];
        item.translate(x, y);
        if (band && band->objects[i].text.contains(QLatin1String("[Pages]"), Qt::CaseInsensitive))
            m_countedTexts.append(
                {int(m_doc.pages.size()) - 1, int(page.items.size()), &band->objects[i]});
        page.items << item;
    }
}

void ReportRenderer::place(LaidBand laid)
{
    const double x = m_tpl.page.left;
    if (needPageFor(laid.height))
        newPage();
    // Taller than the room an empty page has: what fits stays, the rest goes on.
    while (!m_truncated && !fits(laid.height)) {
        // room is what is left on this page and pageRoom what an empty page offers. The cut starts
        // at room; an item across it that would fit an empty page pulls the cut up to its top, so
        // it moves on whole: with room 30, an item from 25 to 40 sets the cut at 25.
        const double room = m_limit - m_y;
        const double pageRoom = m_limit - m_bodyTop;
        double cut = room;
        // An object across the cut moves on whole, unless it would not fit a page either.
        for (const PlacedItem &i : std::as_const(laid.items)) {
            const QRectF b = i.bounds();
            if (b.top() < cut && b.bottom() > room + 1e-6 && b.height() <= pageRoom)
                cut = std::min(cut, b.top());
        }
        // A cut at 0 would place nothing and loop without end, so it falls back to the room left.
        if (cut <= 1e-6)
            cut = room;
        LaidBand here, rest;
        for (PlacedItem i : std::as_const(laid.items)) {
            // Items are sorted by their top only: one starting above the cut stays on this page
            // whole, and the rest move up by the cut to start the next page.
            if (i.bounds().top() < cut - 1e-6) {
                here.items << i;
            } else {
                i.translate(0, -cut);
                rest.items << i;
            }
        }
        put(here, x, m_y);
        rest.height = laid.height - cut;
        laid = rest;
        newPage();
    }
    if (m_truncated)
        return;
    put(laid, x, m_y);
    m_y += laid.height;
}

void ReportRenderer::placeOnce(const ReportBand &band)
{
    if (m_truncated)
        return;
    // The band sees the current page's number.
    place(lay(band, Scope(m_data, m_totals, int(m_doc.pages.size()), m_pages)));
}

void ReportRenderer::placeMaster(const Master &master)
{
    const ReportBand &band = *master.band;
    // The rows are fetched once, with only the fields the template names.
    const ReportData::Rows rows = m_data.rows(band.dataSet, fieldsOf(m_tpl, band.dataSet));
    if (!rows.error.isEmpty())
        m_doc.problems << rows.error;
    if (!m_data.has(band.dataSet))
        m_doc.problems << QStringLiteral("未知的数据集：") + band.dataSet;
    const ReportPage &p = m_tpl.page;
    // p.columns below 1 counts as one column.
    const int columns = std::max(1, p.columns);
    int column = 0;
    double rowHeight = 0; // the tallest band across the columns of this row
    // endRow moves down by the tallest band of the open row, and only when a row is open.
    const auto endRow = [&] {
        if (column != 0)
            m_y += rowHeight;
        column = 0;
        rowHeight = 0;
    };
    // Where each group starts and ends, by the header's condition.
    QList<int> groupStart;
    QStringList groupKeys;
    // Each row's condition is expanded on that row, with page 0; a group starts at row 0 and
    // wherever the key differs from the previous row's. Keys A, A, B, A start groups at rows 0, 2
    // and 3, so a key that returns later opens a new group.
    if (master.groupHeader) {
        QString previous;
        for (int r = 0; r < rows.rows.size(); ++r) {
            const Scope outer(m_data, m_totals, 0, m_pages);
            const QString key = ReportExpression::expand(master.groupHeader->condition,
                                                         RowScope(outer, band, rows, r));
            if (r == 0 || key != previous) {
                groupStart << r;
                groupKeys << key;
            }
            previous = key;
        }
    }
    int group = -1;
    // Groups are taken in order: only the next group's start is checked.
    const auto startsGroup = [&](int r) {
        return group + 1 < groupStart.size() && groupStart[group + 1] == r;
    };
    for (int r = 0; r < rows.rows.size() && !m_truncated; ++r) {
        const Scope outer(m_data, m_totals, int(m_doc.pages.size()), m_pages);
        if (startsGroup(r)) {
            ++group;
            // A group ends on the row before the next group starts, or on the last row.
            const int last = group + 1 < groupStart.size() ? groupStart[group + 1] - 1
                                                           : int(rows.rows.size()) - 1;
            // A group header always starts on a row of its own.
            endRow();
            place(lay(*master.groupHeader, RowScope(outer, band, rows, r, r, last)));
            if (m_truncated)
                break;
            // The outline: each group by its value, on the page its header landed on.
            m_doc.outline << ReportDocument::OutlineEntry{groupKeys.value(group),
                                                          int(m_doc.pages.size()) - 1};
        }
        const LaidBand laid = lay(band, RowScope(outer, band, rows, r));
        // A grown band that no longer fits beside the others starts the next row.
        if (column > 0 && !fits(laid.height))
            endRow();
        if (column == 0) {
            // With one column, place handles page breaks and splitting. With more, a new page is
            // opened when needed and the band is put without splitting.
            if (columns == 1) {
                place(laid);
                column = 0;
            } else {
                if (needPageFor(laid.height))
                    newPage();
                if (m_truncated)
                    break;
                put(laid, p.left, m_y);
                rowHeight = laid.height;
                column = 1;
            }
        } else {
            // Further columns sit one columnStep apart on the same line.
            put(laid, p.left + column * p.columnStep(), m_y);
            rowHeight = std::max(rowHeight, laid.height);
            ++column;
        }
        // A row closes once it holds as many bands as there are columns.
        if (column == columns)
            endRow();
        // A group ends at the last row or just before the next group's first row; its footer's
        // aggregates cover that group's rows only.
        const bool groupEnds =
            master.groupFooter && group >= 0 && (r + 1 == rows.rows.size() || startsGroup(r + 1));
        if (groupEnds && !m_truncated) {
            endRow();
            const int first = groupStart[group];
            place(lay(*master.groupFooter, RowScope(outer, band, rows, r, first, r)));
        }
        // No page break follows the last row.
        if (band.newPageAfterRow && r + 1 < rows.rows.size() && !m_truncated) {
            endRow();
            newPage();
        }
    }
    // Closes a last row that holds fewer bands than there are columns.
    if (!m_truncated)
        endRow();
}
