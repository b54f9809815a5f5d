#include "reportrenderer.h"

#include "recordset.h"
#include "reportexpression.h"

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
                place(b, p.left, m_y, scope);
                m_y += b.height;
            }
    m_bodyTop = m_y;
}

void ReportRenderer::finishPage()
{
    const Scope scope(m_data, m_sums);
    double y = m_tpl.page.size().height() - m_tpl.page.bottom - footerHeight();
    for (const ReportBand &b : m_tpl.bands)
        if (b.type == ReportBand::Type::PageFooter) {
            place(b, m_tpl.page.left, y, scope);
            y += b.height;
        }
}

void ReportRenderer::place(const ReportBand &band, double x, double y, const ReportScope &scope)
{
    PlacedPage &page = m_doc.pages.last();
    for (const ReportObject &o : band.objects) {
        PlacedItem item;
        item.name = o.name;
        if (o.kind == ReportObject::Kind::Line) {
            item.kind = PlacedItem::Kind::Line;
            item.line = QLineF(o.rect.topLeft(), o.rect.bottomRight()).translated(x, y);
            item.lineWidth = o.lineWidth;
        } else {
            item.rect = o.rect.translated(x, y);
            item.text = ReportExpression::expand(o.text, scope, &m_doc.problems);
            item.family = o.family.isEmpty() ? ReportTemplate::defaultFamily() : o.family;
            item.fontSize = o.fontSize;
            item.bold = o.bold;
            item.italic = o.italic;
            item.align = o.align;
            item.frame = o.frame;
        }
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
    for (int r = 0; r < rows.rows.size() && !m_truncated; ++r) {
        // A band taller than the page still gets a page of its own.
        if (column == 0 && !fits(band.height) && m_y > m_bodyTop + 1e-6) {
            finishPage();
            if (full()) {
                m_truncated = true;
                break;
            }
            startPage();
        }
        place(band, p.left + column * p.columnStep(), m_y, RowScope(outer, band.dataSet, rows, r));
        if (++column == columns) {
            column = 0;
            m_y += band.height;
        }
        if (band.newPageAfterRow && r + 1 < rows.rows.size()) {
            finishPage();
            if (full()) {
                m_truncated = true;
                break;
            }
            startPage();
            column = 0;
        }
    }
    if (column != 0)
        m_y += band.height;
}

void ReportRenderer::placeSummary(const ReportBand &band)
{
    if (m_truncated)
        return;
    if (!fits(band.height) && m_y > m_bodyTop + 1e-6) {
        finishPage();
        startPage();
    }
    place(band, m_tpl.page.left, m_y, Scope(m_data, m_sums));
    m_y += band.height;
}
