#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The figures of one chart as the database summed them: a value per category and series.
struct ChartData
{
    struct Series
    {
        QString name;
        QList<double> values; // one per category
    };

    QString title;
    QString axisTitle;
    QString valueTitle;
    QStringList categories;
    QList<Series> series;
    bool amounts = false;
    // Months run along a line; ranked values stand as bars.
    bool line = false;

    bool isEmpty() const { return categories.isEmpty(); }
};
