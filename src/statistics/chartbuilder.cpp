/*
 * Turns a ChartData into a Qt Charts chart. It has a category axis along the bottom and a value
 * axis at the left. The figures are either one bar set per series inside a single bar series, or
 * one line series per series. Every text uses one CJK family through font(). An empty ChartData
 * gives only the titled chart with its legend hidden. valueText formats a single value with
 * C-locale digit grouping.
 */
#include "chartbuilder.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

namespace {

const QString kFamily = QStringLiteral("Noto Sans CJK SC");

QFont font(double points, bool bold = false)
{
    QFont f(kFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QBarCategoryAxis *categoryAxis(const ChartData &d)
{
    auto *axis = new QBarCategoryAxis;
    axis->append(d.categories);
    axis->setTitleText(d.axisTitle);
    axis->setTitleFont(font(10));
    axis->setLabelsFont(font(9));
    // Example: five categories with one seven-character name slant, as do thirteen short ones, but
    // four categories never slant however long their names are.
    qsizetype longest = 0;
    for (const QString &c : d.categories)
        longest = std::max(longest, c.size());
    // Many or long names stand slanted, so they are not cut short.
    if (d.categories.size() > 12 || (d.categories.size() > 4 && longest > 6))
        axis->setLabelsAngle(-40);
    return axis;
}

QValueAxis *valueAxis(const ChartData &d)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(d.valueTitle);
    axis->setTitleFont(font(10));
    axis->setLabelsFont(font(9));
    // Both ends start at zero, so the range always includes zero: values 3 to 8 give 0..8, and -2
    // to 5 give -2..5.
    double top = 0;
    double bottom = 0;
    for (const ChartData::Series &s : d.series)
        for (double v : s.values) {
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }
    // All-zero or empty figures get 0..1, so the axis never has equal ends.
    axis->setRange(bottom, top > bottom ? top : bottom + 1);
    // Rounds the range outward to tidy tick values.
    axis->applyNiceNumbers();
    // Money whose span is under 10 keeps two decimals; other figures show whole numbers, so
    // amounts up to 8 get %.2f but up to 400 get %.0f.
    axis->setLabelFormat(d.amounts && top - bottom < 10 ? QStringLiteral("%.2f")
                                                        : QStringLiteral("%.0f"));
    return axis;
}

void addBars(QChart *chart, const ChartData &d, QAbstractAxis *x, QAbstractAxis *y)
{
    auto *series = new QBarSeries;
    for (const ChartData::Series &s : d.series) {
        auto *set = new QBarSet(s.name);
        for (double v : s.values)
            set->append(v);
        series->append(set);
    }
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

void addLines(QChart *chart, const ChartData &d, QAbstractAxis *x, QAbstractAxis *y)
{
    for (const ChartData::Series &s : d.series) {
        auto *series = new QLineSeries;
        series->setName(s.name);
        series->setPointsVisible(true);
        // A point's x is its category index, which lines the points up under the category axis.
        for (int i = 0; i < s.values.size(); ++i)
            series->append(i, s.values[i]);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

} // namespace

namespace ChartBuilder {

QChart *build(const ChartData &data, Style style)
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTheme(QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setTitle(data.title);
    chart->setTitleFont(font(14, true));
    chart->legend()->setFont(font(9));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // An empty chart gets no axes at all.
    if (data.isEmpty()) {
        chart->legend()->hide();
        return chart;
    }
    QBarCategoryAxis *x = categoryAxis(data);
    QValueAxis *y = valueAxis(data);
    // Both axes are added to the chart before any series attaches to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (style == Style::Line)
        addLines(chart, data, x, y);
    else
        addBars(chart, data, x, y);
    return chart;
}

QString valueText(const ChartData &data, int series, int category)
{
    // Out-of-range indexes give an empty text instead of reading past the lists.
    if (series < 0 || series >= data.series.size() || category < 0 ||
        category >= data.series[series].values.size())
        return {};
    const double v = data.series[series].values[category];
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions); // with the thousands' commas
    // Amounts keep two decimals, and other figures are rounded: 1234.5 reads 1,234.50 as money and
    // 1,235 otherwise.
    const QString figure = data.amounts ? c.toString(v, 'f', 2) : c.toString(qRound64(v));
    return QStringLiteral("%1  %2：%3")
        .arg(data.categories.value(category), data.series[series].name, figure);
}

} // namespace ChartBuilder
