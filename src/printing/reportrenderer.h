#pragma once

#include "reportdata.h"
#include "reportdocument.h"
#include "reporttemplate.h"

#include <QHash>

#include <functional>

// Lays a template out over its data sets into pages: the report title once on the first page,
// page header and column header at the top of every page, the master bands once per row of
// their data set (across the page's columns, then down) between the group header and footer
// of each group, the summary after them and the page footer at the foot of each page.
// A band grows with its stretching texts (objects under them move down with them) and goes
// to the next page when it no longer fits; a band taller than a page is split between
// pages. Page footers grow with their stretching texts too. [Pages] needs the page count:
// in page headers and footers that do not stretch it is filled in afterwards, elsewhere the
// report is laid out twice.
class ReportRenderer
{
public:
    // A report larger than this stops there and says so, rather than filling the memory.
    static constexpr int kMaxPages = 2000;

    // Hears how many pages are done each time one is, in each pass; false stops the
    // preparation, and run() then gives a document without pages, marked cancelled.
    using Progress = std::function<bool(int)>;

    ReportRenderer(const ReportTemplate &tpl, const ReportData &data);
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    ReportDocument run();

private:
    class Scope;
    class RowScope;
    // A band's items laid out for one place, relative to the band, and its height there.
    struct LaidBand
    {
        QList<PlacedItem> items;
        double height = 0;
    };
    // A master band with the group bands around it.
    struct Master
    {
        const ReportBand *band = nullptr;
        const ReportBand *groupHeader = nullptr;
        const ReportBand *groupFooter = nullptr;
    };

    ReportDocument pass(int pages);
    static ReportDocument cancelled();
    void prepareAggregates();
    QList<Master> masters() const;
    void startPage();
    void finishPage();
    void newPage();
    bool full() const { return m_doc.pages.size() >= kMaxPages; }
    LaidBand lay(const ReportBand &band, const class ReportScope &scope);
    static void growRowsWithTheirTallest(const ReportBand &band, const QList<double> &growth,
                                         LaidBand &laid);
    PlacedItem placedText(const ReportObject &o, const ReportScope &scope);
    PlacedItem placedPicture(const ReportObject &o);
    PlacedItem placedBarcode(const ReportObject &o, const ReportScope &scope);
    // Items of `band` (headers and footers) that show [Pages] are noted for run().
    void put(const LaidBand &laid, double x, double y, const ReportBand *band = nullptr);
    // Puts a full-width band at the current height, on a new page when it does not fit and
    // across pages when it is taller than one.
    void place(LaidBand laid);
    bool needPageFor(double height) const { return !fits(height) && m_y > m_bodyTop + 1e-6; }
    void placeMaster(const Master &master);
    void placeOnce(const ReportBand &band);
    bool fits(double height) const { return m_y + height <= m_limit + 1e-6; }

    const ReportTemplate &m_tpl;
    const ReportData &m_data;
    ReportDocument m_doc;
    int m_pages = 0;                   // the count of the previous pass, for [Pages]
    QHash<QString, QVariant> m_totals; // "function|set|field|band" in lower case
    QList<LaidBand> m_footers;         // this page's footers
    QList<const ReportBand *> m_footerBands;
    struct CountedText
    {
        int page;
        int item;
        const ReportObject *object;
    };
    QList<CountedText> m_countedTexts; // header and footer texts that show [Pages]
    double m_y = 0;
    double m_limit = 0;
    double m_bodyTop = 0;
    bool m_truncated = false; // no more pages: too many, or cancelled
    bool m_cancelled = false;
    Progress m_progress;
};
