#pragma once

#include <QList>

// One figure a chart shows per category: a column summed, or the rows counted.
struct ChartMeasure
{
    const char *label;            // the series' name in the legend
    const char *column = nullptr; // summed; null: rows counted
};

// A chart of a statistics screen: its search's rows grouped by month or by a column, the
// measures summed by the database.
struct ChartDefinition
{
    enum class Group {
        Month, // the month of `column`, every month between the first and the last shown
        Ranked // the values of `column`, the largest ChartQuery::kTop and "其他" for the rest
    };

    const char *title;
    Group group;
    const char *column;
    const char *axisTitle;  // under the categories
    const char *valueTitle; // beside the figures
    QList<ChartMeasure> measures;
    // Ranked: what a value of `column` is shown as (an SQL expression; null: the value).
    const char *labelExpression = nullptr;
    // Ranked: the measure that orders the categories.
    int rankBy = 0;
    // Month: the column holds "yyyy-MM-dd" texts rather than dates.
    bool dateAsText = false;
    // The figures are money: shown with two decimals.
    bool amounts = false;
};
