#pragma once

#include "statisticsquery.h"

#include <QHash>
#include <QWidget>

class DataGrid;
class TFrm_Chart;
class RecordSet;
class TFrm_Data;

// A statistics screen: criteria at the top, the rows found below, with Excel export, grid
// printing and, where the screen has one, opening the document of a row.
class StatisticsWindow : public QWidget
{
    Q_OBJECT
public:
    StatisticsWindow(TFrm_Data &data, StatisticsDefinition def, QWidget *parent = nullptr);

    RecordSet *rows() const { return m_set; }
    DataGrid *grid() const { return m_grid; }
    const StatisticsDefinition &definition() const { return m_def; }
    // The statement the list shows (empty before the first search).
    const StatisticsQuery &lastSearch() const { return m_last; }

    // The filled criteria in join order.
    QList<FilledCriterion> filledCriteria() const;
    // "查询&F": false (after a message) when nothing is asked or the statement fails.
    bool search();
    // "清空&D": empties the boxes and lists; dates and ticks stay.
    void clear();
    // "刷新": the current statement again.
    bool refresh();
    void exportExcel();
    void print();
    // "图表": the charts of the search the list shows, in a window of their own (null, after
    // a message, before the first search or when the screen has no charts).
    TFrm_Chart *chart();
    // A double-click: the current row's document.
    void openCurrent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutEmpty();
    QWidget *buildCriteria();
    QWidget *buildButtons();
    QWidget *criterionWidget(const CriterionDefinition &c, QWidget *parent);
    void contextMenu(const QPoint &at);
    StatisticsQuery query(const QList<FilledCriterion> &filled);
    bool run(const StatisticsQuery &q);

    TFrm_Data &m_data;
    StatisticsDefinition m_def;
    RecordSet *m_set;
    DataGrid *m_grid;
    QHash<QString, QWidget *> m_boxes;
    StatisticsQuery m_last;
};
