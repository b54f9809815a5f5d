#pragma once

#include "reportdata.h"
#include "reportdocument.h"
#include "reporttemplate.h"

// Lays a template out over its data sets into pages: page header and column header at the
// top of every page, the master bands once per row of their data set (across the page's
// columns, then down), the summary after them and the page footer at the foot of each page.
// A band grows with its stretching texts (objects under them move down with them) and goes
// to the next page when it no longer fits; page footers keep their designed height.
class ReportRenderer
{
public:
    // A report larger than this stops there and says so, rather than filling the memory.
    static constexpr int kMaxPages = 2000;

    ReportRenderer(const ReportTemplate &tpl, const ReportData &data);
    ReportDocument run();

private:
    struct MasterRows;
    class Scope;
    class RowScope;
    // A band's items laid out for one place, relative to the band, and its height there.
    struct LaidBand
    {
        QList<PlacedItem> items;
        double height = 0;
    };

    void prepareSums();
    ReportData::Rows masterRows(const ReportBand &band) const;
    void startPage();
    void finishPage();
    bool full() const { return m_doc.pages.size() >= kMaxPages; }
    LaidBand lay(const ReportBand &band, const class ReportScope &scope);
    PlacedItem placedText(const ReportObject &o, const ReportScope &scope);
    void put(const LaidBand &laid, double x, double y);
    bool needPageFor(double height) const { return !fits(height) && m_y > m_bodyTop + 1e-6; }
    void placeMaster(const ReportBand &band);
    void placeSummary(const ReportBand &band);
    double footerHeight() const;
    bool fits(double height) const { return m_y + height <= m_limit + 1e-6; }

    const ReportTemplate &m_tpl;
    const ReportData &m_data;
    ReportDocument m_doc;
    QHash<QString, double> m_sums; // "set|field|band" in lower case
    double m_y = 0;
    double m_limit = 0;
    double m_bodyTop = 0;
    bool m_truncated = false;
};
