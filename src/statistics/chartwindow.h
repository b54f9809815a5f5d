#pragma once

#include "chartbuilder.h"
#include "chartdata.h"
#include "statisticsquery.h"

#include <QDialog>

class Database;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;

// "图表": the charts of a statistics screen over the search its list shows. The figures come
// from ChartQuery; this window only shows, prints and saves them.
class TFrm_Chart : public QDialog
{
    Q_OBJECT
public:
    TFrm_Chart(Database &db, const StatisticsDefinition &def, const StatisticsQuery &search,
               QWidget *parent = nullptr);

    // Reads and shows the definition's chart `index`; false after a message when the
    // statement fails (the chart shown before stays).
    bool showChart(int index);
    int chartIndex() const { return m_index; }
    const ChartData &data() const { return m_data; }
    ChartBuilder::Style style() const { return m_style; }
    void setStyle(ChartBuilder::Style style);
    QChartView *view() const { return m_view; }
    // The note shown instead of figures when the search found nothing ("" otherwise).
    QString message() const;
    // The tooltip last shown over a bar or point.
    QString lastToolTip() const { return m_toolTip; }

    // "打印": the print preview of the chart on a landscape page.
    void print();
    // "保存图片" / "保存PDF": the file asked for through the seams; false when nothing was
    // written.
    bool savePng();
    bool savePdf();

private:
    QWidget *buildBar();
    void redraw();
    void connectHover();
    void showToolTip(int series, int category);
    bool hasFigures();
    QString askFile(const QString &caption, const QString &filter, const QString &suffix);

    Database &m_db;
    StatisticsDefinition m_screen;
    StatisticsQuery m_search;
    ChartData m_data;
    int m_index = -1;
    ChartBuilder::Style m_style = ChartBuilder::Style::Bars;
    QComboBox *m_kind = nullptr;
    QComboBox *m_shape = nullptr;
    QChartView *m_view = nullptr;
    QLabel *m_note = nullptr;
    QString m_toolTip;
};
