/*
 * Builds and runs the SQL for one statistics chart and turns its rows into ChartData. load picks a
 * table or view with source, and gets a month or a ranked statement from statement. It runs that
 * statement with the search's condition and parameters, then hands the raw rows to fromRows.
 * fromRows names one series per measure and fills the categories. Month charts go month by month
 * with empty months as zeros; ranked charts keep the top rows and fold the rest into one. The rows
 * must follow the statement's columns: the month then the measures, or the key, the label, then
 * the measures.
 */
#include "chartquery.h"

#include "model/database.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using Group = ChartDefinition::Group;

// A summed column reads 0 rather than NULL when no row has a value; a measure without a column
// counts rows.
QString measureSql(const ChartMeasure &m)
{
    return m.column ? QStringLiteral("COALESCE(sum(%1), 0)").arg(QLatin1String(m.column))
                    : QStringLiteral("count(*)");
}

QString whereClause(const QString &where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

// Column 1 is the month as the database derives it; grouping and ordering by that position return
// one row per month in order.
QString monthStatement(const Database &db, const QString &source, const ChartDefinition &chart,
                       const QString &where)
{
    QStringList cols{db.monthOf(QLatin1String(chart.column), chart.dateAsText)};
    for (const ChartMeasure &m : chart.measures)
        cols << measureSql(m);
    return QStringLiteral("SELECT %1 FROM %2%3 GROUP BY 1 ORDER BY 1")
        .arg(cols.join(QStringLiteral(", ")), source, whereClause(where));
}

// Grouped by the column, numbered by the ranking measure, then the first kTop kept and the
// rest summed in one row, all in the database.
QString rankedStatement(const QString &source, const ChartDefinition &chart, const QString &where)
{
    // NULL and empty keys fold into one group, ''.
    const QString key = QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(chart.column));
    const QString label =
        chart.labelExpression ? QLatin1String(chart.labelExpression) : QStringLiteral("NULL");
    // Per group: the key as k, the label expression's maximum as l (NULL without an expression),
    // then each measure as m0, m1 and so on.
    QStringList inner{key + QStringLiteral(" AS k"), QStringLiteral("max(%1) AS l").arg(label)};
    // Each top group is a single row, so max gives its own key and label. In the rest group every
    // rn exceeds kTop, so both come out NULL, and rankedData reads that as the rest.
    QStringList outer{QStringLiteral("max(CASE WHEN rn <= %1 THEN k END)").arg(ChartQuery::kTop),
                      QStringLiteral("max(CASE WHEN rn <= %1 THEN l END)").arg(ChartQuery::kTop)};
    for (int i = 0; i < chart.measures.size(); ++i) {
        inner << QStringLiteral("%1 AS m%2").arg(measureSql(chart.measures[i])).arg(i);
        outer << QStringLiteral("sum(m%1)").arg(i);
    }
    const QString grouped =
        QStringLiteral("SELECT %1 FROM %2%3 GROUP BY %4")
            .arg(inner.join(QStringLiteral(", ")), source, whereClause(where), key);
    // Ties on the ranking measure are broken by key, so the numbering is the same on every run.
    const QString numbered =
        QStringLiteral("SELECT g.*, row_number() OVER (ORDER BY m%1 DESC, k) AS rn FROM (%2) g")
            .arg(chart.rankBy)
            .arg(grouped);
    // Ranks 1 to kTop stay one row each, and every rank beyond shares the group kTop+1, where its
    // measures are summed. With kTop+3 keys, the last three become one row. ORDER BY min(rn) puts
    // that row last.
    return QStringLiteral("SELECT %1 FROM (%2) r GROUP BY CASE WHEN rn <= %3 THEN rn ELSE %4 END "
                          "ORDER BY min(rn)")
        .arg(outer.join(QStringLiteral(", ")), numbered)
        .arg(ChartQuery::kTop)
        .arg(ChartQuery::kTop + 1);
}

// The month after a yyyy-MM text; a text that does not parse gives an empty string.
QString monthAfter(const QString &month)
{
    const QDate d = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.addMonths(1).toString(QStringLiteral("yyyy-MM")) : QString();
}

// Months without rows between the first and the last stand as zeros, so a line keeps its
// time scale; a span longer than this is shown as found.
constexpr int kMaxFilledMonths = 600;

// Rows arrive ordered by month. A row with a null or empty month is held back and appended last as
// kNoDate. Before each month, the months missing since the previous one are added as zeros, so
// months M and M+3 give M, M+1, M+2 and M+3.
ChartData monthData(ChartData d, const QList<QVariantList> &rows, int measures)
{
    QList<double> noDate;
    QString last;
    for (const QVariantList &row : rows) {
        QList<double> values;
        for (int i = 0; i < measures; ++i)
            values << row.value(i + 1).toDouble();
        const QString month = row.value(0).toString();
        if (row.value(0).isNull() || month.isEmpty()) {
            noDate = values;
            continue;
        }
        // The fill starts only once a month has been seen and stops when the categories reach
        // kMaxFilledMonths. Comparing yyyy-MM texts as strings orders them by time.
        for (QString gap = monthAfter(last);
             !last.isEmpty() && gap < month && d.categories.size() < kMaxFilledMonths;
             gap = monthAfter(gap)) {
            d.categories << gap;
            for (ChartData::Series &s : d.series)
                s.values << 0;
        }
        d.categories << month;
        for (int i = 0; i < measures; ++i)
            d.series[i].values << values[i];
        last = month;
    }
    // The dateless figures stand after every month.
    if (!noDate.isEmpty()) {
        d.categories << ChartQuery::kNoDate;
        for (int i = 0; i < measures; ++i)
            d.series[i].values << noDate[i];
    }
    return d;
}

// Each row holds the key, the label, then the measures. COALESCE in the statement keeps real keys
// non-null, so only the rest row has a null key and becomes kOther. For the other rows a non-blank
// label wins, a blank key shows as kBlank, and otherwise the key itself is shown.
ChartData rankedData(ChartData d, const QList<QVariantList> &rows, int measures)
{
    for (const QVariantList &row : rows) {
        const bool rest = row.value(0).isNull();
        const QString key = row.value(0).toString();
        const QString label = row.value(1).toString().trimmed();
        d.categories << (rest                      ? ChartQuery::kOther
                         : !label.isEmpty()        ? label
                         : key.trimmed().isEmpty() ? ChartQuery::kBlank
                                                   : key);
        for (int i = 0; i < measures; ++i)
            d.series[i].values << row.value(i + 2).toDouble();
    }
    return d;
}

} // namespace

QString ChartQuery::statement(const Database &db, const QString &source,
                              const ChartDefinition &chart, const QString &where)
{
    return chart.group == Group::Month ? monthStatement(db, source, chart, where)
                                       : rankedStatement(source, chart, where);
}

// One empty series per measure, in order, is made before monthData or rankedData appends to the
// series by index; n is both the series count and the number of measure columns read.
ChartData ChartQuery::fromRows(const ChartDefinition &chart, const QList<QVariantList> &rows)
{
    ChartData d;
    d.title = QString::fromUtf8(chart.title);
    d.axisTitle = QString::fromUtf8(chart.axisTitle);
    d.valueTitle = QString::fromUtf8(chart.valueTitle);
    d.amounts = chart.amounts;
    // Month charts are marked as lines, ranked charts as bars.
    d.line = chart.group == Group::Month;
    for (const ChartMeasure &m : chart.measures)
        d.series << ChartData::Series{QString::fromUtf8(m.label), {}};
    const int n = int(chart.measures.size());
    return chart.group == Group::Month ? monthData(d, rows, n) : rankedData(d, rows, n);
}

// Returns the screen's view when there is no table or a scope is set. It also returns the view
// when any column the search or chart reads names one of viewOnly as a whole word, ignoring case.
// A viewOnly name x matches "sum(x)" but not "x2". Otherwise the plain table is used.
QString ChartQuery::source(const StatisticsDefinition &screen, const ChartDefinition &chart,
                           const StatisticsQuery &search)
{
    const QString view = QLatin1String(screen.source);
    // The scope's condition may name any column of the view.
    if (!screen.table || screen.scope)
        return view;
    QStringList read = search.columns;
    read << QLatin1String(chart.column);
    if (chart.labelExpression)
        read << QLatin1String(chart.labelExpression);
    for (const ChartMeasure &m : chart.measures)
        if (m.column)
            read << QLatin1String(m.column);
    for (const char *only : screen.viewOnly) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QLatin1String(only)),
                                      QRegularExpression::CaseInsensitiveOption);
        for (const QString &r : std::as_const(read))
            if (r.contains(word))
                return view;
    }
    return QLatin1String(screen.table);
}

bool ChartQuery::load(Database &db, const StatisticsDefinition &screen,
                      const ChartDefinition &chart, const StatisticsQuery &search, ChartData *out,
                      QString *error)
{
    // The statement carries the search's where, and its bound parameters go along with it.
    const QString from = source(screen, chart, search);
    QSqlQuery q = db.query(statement(db, from, chart, search.where), search.params);
    // An inactive query failed to run; the database's last error is passed up and *out is left
    // untouched.
    if (!q.isActive()) {
        *error = db.lastError();
        return false;
    }
    // Every column is copied in order, so fromRows reads the positions exactly as the statement
    // selected them.
    const int cols = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << q.value(c);
        rows << row;
    }
    *out = fromRows(chart, rows);
    return true;
}
