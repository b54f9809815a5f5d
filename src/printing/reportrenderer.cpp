#include "reportrenderer.h"

#include "recordset.h"
#include "reportexpression.h"

#include <QFontMetricsF>

namespace {

QString sumKey(const QString &set, const QString &field, const QString &band)
{
    return (set + u'|' + field + u'|' + band).toLower();
}

QStringList fieldsOf(const ReportBand &band, const QString &set)
{
    QStringList out;
    for (const ReportObject &o : band.objects)
        for (const auto &ref : ReportExpression::references(o.text))
            if (ref.band.isEmpty() && ref.set.compare(set, Qt::CaseInsensitive) == 0 &&
                !out.contains(ref.field, Qt::CaseInsensitive))
                out << ref.field;
    return out;
}

// The height a text needs, wrapped within its width as PagePainter draws it.
double wrappedHeight(const PlacedItem &item)
{
    if (item.text.isEmpty())
        return 0;
    constexpr double kPerMm = 10; // measured large, away from hinting at small sizes
    constexpr double kPad = 0.5;  // PagePainter's inner margin on each side
    QFont f = item.font();
    f.setPixelSize(std::max(1, qRound(item.fontSize * 25.4 / 72 * kPerMm)));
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

// Fields read the current row of their set; sums come from the prepared totals.
class ReportRenderer::Scope : public ReportScope
{
public:
    Scope(const ReportData &data, const QHash<QString, double> &sums) : m_data(data), m_sums(sums)
    {
    }

    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        RecordSet *s = m_data.set(set);
        if (!s || s->fieldIndex(name) < 0)
            return std::nullopt;
        return s->currentRow() >= 0 ? s->value(name) : QVariant();
    }

    std::optional<QVariant> sum(const QString &set, const QString &name,
                                const QString &band) const override
    {
        const auto it = m_sums.constFind(sumKey(set, name, band));
        if (it == m_sums.constEnd())
            return std::nullopt;
        return QVariant(*it);
    }

private:
    const ReportData &m_data;
    const QHash<QString, double> &m_sums;
};

// A master band's row: its own set's fields come from the row being placed.
class ReportRenderer::RowScope : public ReportScope
{
public:
    RowScope(const ReportScope &outer, const QString &set, const ReportData::Rows &rows, int row)
        : m_outer(outer), m_set(set), m_rows(rows), m_row(row)
    {
    }

    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        std::optional<QVariant> v = m_outer.field(set, name);
        if (!v || set.compare(m_set, Qt::CaseInsensitive) != 0)
            return v;
        for (int i = 0; i < m_rows.fields.size(); ++i)
            if (m_rows.fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return m_rows.rows[m_row].value(i);
        return v;
    }

    std::optional<QVariant> sum(const QString &set, const QString &name,
                                const QString &band) const override
    {
        return m_outer.sum(set, name, band);
    }

private:
    const ReportScope &m_outer;
    QString m_set;
    const ReportData::Rows &m_rows;
    int m_row;
};

ReportRenderer::ReportRenderer(const ReportTemplate &tpl, const ReportData &data)
    : m_tpl(tpl), m_data(data)
{
}

ReportDocument ReportRenderer::run()
{
    m_doc = ReportDocument{};
    m_truncated = false;
    prepareSums();
    startPage();
    for (const ReportBand &band : m_tpl.bands)
        if (band.type == ReportBand::Type::MasterData)
            placeMaster(band);
    for (const ReportBand &band : m_tpl.bands)
        if (band.type == ReportBand::Type::Summary)
            placeSummary(band);
    if (!m_truncated)
        finishPage();
    if (m_truncated)
        m_doc.problems << QStringLiteral("报表超过 %1 页，只生成了前 %1 页").arg(kMaxPages);
    return m_doc;
}

ReportData::Rows ReportRenderer::masterRows(const ReportBand &band) const
{
    return m_data.rows(band.dataSet, fieldsOf(band, band.dataSet));
}

void ReportRenderer::prepareSums()
{
    m_sums.clear();
    for (const ReportBand &b : m_tpl.bands)
        for (const ReportObject &o : b.objects)
            for (const auto &ref : ReportExpression::references(o.text)) {
                if (ref.band.isEmpty())
                    continue;
                const ReportBand *over = m_tpl.findBand(ref.band);
                RecordSet *set = m_data.set(ref.set);
                // A sum names a master band of its own data set; anything else is unknown.
                if (!over || over->type != ReportBand::Type::MasterData || !set ||
                    set->fieldIndex(ref.field) < 0 ||
                    over->dataSet.compare(ref.set, Qt::CaseInsensitive) != 0)
                    continue;
                const ReportData::Rows rows = m_data.rows(ref.set, {ref.field});
                double total = 0;
                for (const auto &row : rows.rows)
                    total += row.value(0).toDouble();
                m_sums.insert(sumKey(ref.set, ref.field, ref.band), total);
            }
}

double ReportRenderer::footerHeight() const
{
    double h = 0;
    for (const ReportBand &b : m_tpl.bands)
        if (b.type == ReportBand::Type::PageFooter)
            h += b.height;
    return h;
}

void ReportRenderer::startPage()
{
    const ReportPage &p = m_tpl.page;
    m_doc.pages.append(PlacedPage{p.size(), {}});
    m_y = p.top;
    m_limit = p.size().height() - p.bottom - footerHeight();
    const Scope scope(m_data, m_sums);
    for (auto type : {ReportBand::Type::PageHeader, ReportBand::Type::ColumnHeader})
        for (const ReportBand &b : m_tpl.bands)
            if (b.type == type) {
                const LaidBand laid = lay(b, scope);
                put(laid, p.left, m_y);
                m_y += laid.height;
            }
    m_bodyTop = m_y;
}

void ReportRenderer::finishPage()
{
    const Scope scope(m_data, m_sums);
    double y = m_tpl.page.size().height() - m_tpl.page.bottom - footerHeight();
    for (const ReportBand &b : m_tpl.bands)
        if (b.type == ReportBand::Type::PageFooter) {
            put(lay(b, scope), m_tpl.page.left, y);
            y += b.height;
        }
}

PlacedItem ReportRenderer::placedText(const ReportObject &o, const ReportScope &scope)
{
    PlacedItem item;
    item.name = o.name;
    item.rect = o.rect;
    item.text = ReportExpression::expand(o.text, scope, &m_doc.problems);
    item.family = o.family.isEmpty() ? ReportTemplate::defaultFamily() : o.family;
    item.fontSize = o.fontSize;
    item.bold = o.bold;
    item.italic = o.italic;
    item.align = o.align;
    item.frame = o.frame;
    if (o.stretch)
        item.rect.setHeight(std::max(o.rect.height(), wrappedHeight(item)));
    return item;
}

ReportRenderer::LaidBand ReportRenderer::lay(const ReportBand &band, const ReportScope &scope)
{
    LaidBand laid;
    QList<double> growth; // by object: how much taller its stretching made it
    for (const ReportObject &o : band.objects) {
        PlacedItem item;
        if (o.kind == ReportObject::Kind::Line) {
            item.kind = PlacedItem::Kind::Line;
            item.name = o.name;
            item.line = QLineF(o.rect.topLeft(), o.rect.bottomRight());
            item.lineWidth = o.lineWidth;
        } else {
            item = placedText(o, scope);
        }
        growth << (item.kind == PlacedItem::Kind::Text ? item.rect.height() - o.rect.height() : 0);
        laid.items << item;
    }
    // Whatever lies under a grown text moves down by as much; the band keeps its room below.
    double extra = 0;
    for (int i = 0; i < band.objects.size(); ++i) {
        double shift = 0;
        for (int j = 0; j < band.objects.size(); ++j)
            if (j != i && growth[j] > 0 &&
                topOf(band.objects[i]) >= bottomOf(band.objects[j]) - 1e-6)
                shift = std::max(shift, growth[j]);
        PlacedItem &item = laid.items[i];
        item.rect.translate(0, shift);
        item.line.translate(0, shift);
        extra = std::max(extra, shift + growth[i]);
    }
    laid.height = band.height + extra;
    return laid;
}

void ReportRenderer::put(const LaidBand &laid, double x, double y)
{
    PlacedPage &page = m_doc.pages.last();
    for (PlacedItem item : laid.items) {
        item.rect.translate(x, y);
        item.line.translate(x, y);
        page.items << item;
    }
}

void ReportRenderer::placeMaster(const ReportBand &band)
{
    const ReportData::Rows rows = masterRows(band);
    if (!rows.error.isEmpty())
        m_doc.problems << rows.error;
    if (!m_data.set(band.dataSet))
        m_doc.problems << QStringLiteral("未知的数据集：") + band.dataSet;
    const ReportPage &p = m_tpl.page;
    const int columns = std::max(1, p.columns);
    const Scope outer(m_data, m_sums);
    int column = 0;
    double rowHeight = 0; // the tallest band across the columns of this row
    for (int r = 0; r < rows.rows.size() && !m_truncated; ++r) {
        const LaidBand laid = lay(band, RowScope(outer, band.dataSet, rows, r));
        // A grown band that no longer fits beside the others starts the next row.
        if (column > 0 && !fits(laid.height)) {
            m_y += rowHeight;
            rowHeight = 0;
            column = 0;
        }
        // A band taller than the page still gets a page of its own.
        if (column == 0 && needPageFor(laid.height)) {
            finishPage();
            if (full()) {
                m_truncated = true;
                break;
            }
            startPage();
        }
        put(laid, p.left + column * p.columnStep(), m_y);
        rowHeight = std::max(rowHeight, laid.height);
        if (++column == columns) {
            column = 0;
            m_y += rowHeight;
            rowHeight = 0;
        }
        if (band.newPageAfterRow && r + 1 < rows.rows.size()) {
            finishPage();
            if (full()) {
                m_truncated = true;
                break;
            }
            startPage();
            column = 0;
            rowHeight = 0;
        }
    }
    if (column != 0)
        m_y += rowHeight;
}

void ReportRenderer::placeSummary(const ReportBand &band)
{
    if (m_truncated)
        return;
    const LaidBand laid = lay(band, Scope(m_data, m_sums));
    if (needPageFor(laid.height)) {
        finishPage();
        startPage();
    }
    put(laid, m_tpl.page.left, m_y);
    m_y += laid.height;
}
