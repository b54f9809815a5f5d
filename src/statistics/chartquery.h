#pragma once

#include "chartdata.h"
#include "chartdefinition.h"
#include "statisticsquery.h"

class Database;

// The figures of a chart over a statistics screen's search: one GROUP BY over the rows the
// search finds, on either database; nothing is summed from rows read into memory.
class ChartQuery
{
public:
    static constexpr int kTop = 10;
    inline static const QString kOther = QStringLiteral("其他");
    inline static const QString kBlank = QStringLiteral("（未填）");
    inline static const QString kNoDate = QStringLiteral("（无日期）");

    // The aggregate statement over `source` with the search's condition (its parameters are
    // the search's). Month: key, measures by month. Ranked: key, label, measures, the first
    // kTop by the ranking measure and one row for the rest (a null key).
    static QString statement(const Database &db, const QString &source,
                             const ChartDefinition &chart, const QString &where);

    // What the chart reads: the screen's source, or the table under it when neither the
    // search nor the chart needs a column only the view has.
    static QString source(const StatisticsDefinition &screen, const ChartDefinition &chart,
                          const StatisticsQuery &search);

    // Runs the statement; false with the reason in *error. No rows gives an empty chart.
    static bool load(Database &db, const StatisticsDefinition &screen, const ChartDefinition &chart,
                     const StatisticsQuery &search, ChartData *out, QString *error);

    // The chart's figures from the statement's rows, as load() makes them.
    static ChartData fromRows(const ChartDefinition &chart, const QList<QVariantList> &rows);
};
