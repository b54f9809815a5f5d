#pragma once

#include "chartdefinition.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;
class TFrm_Data;

// One criterion of a statistics screen: where it sits, and the condition it adds when filled.
struct CriterionDefinition
{
    enum class Kind { Box, List, TickDate, Date, Hidden };
    enum class Match { Contains, StartsWith, OnOrAfter, OnOrBefore, TextFrom, TextTo };

    const char *label;
    const char *name; // objectName
    Kind kind;
    const char *column; // column of the view or table
    Match match;
    int row; // criteria row on screen
    // Lists: the name list (a table with a Name column) or "countries".
    const char *list = nullptr;
};

// What differs between the statistics screens; StatisticsWindow does the rest.
struct StatisticsDefinition
{
    const char *objectName;
    const char *caption;
    const char *source;    // view or table read
    const char *keyColumn; // unique in the source: the list is read by these keys, in pages
    const char *gridKey;
    const char *printTitle;
    QList<CriterionDefinition> criteria{}; // in screen order
    QList<const char *> joinOrder{};       // objectNames, in the order their conditions are joined
    const char *orderBy = nullptr;
    bool needsCriterion = true; // "没有查询项目!" when nothing is filled
    bool hasClear = true;
    // A condition the operator's rights add in front of the others (with its parameters).
    std::function<QString(TFrm_Data &, QVariantList &)> scope{};
    // A double-click on a row: opens the document whose code the row holds.
    const char *codeColumn = nullptr;
    std::function<void(TFrm_Data &, const QString &code, QWidget *parent)> open{};
    // The charts of "图表", over the same search as the list; the first is shown first.
    QList<ChartDefinition> charts{};
    // Where `source` is a view: the table it starts from and the view's columns that table
    // does not have under the same name. A chart whose search and figures need none of them
    // reads the table, without the view's join.
    const char *table = nullptr;
    QList<const char *> viewOnly{};
};
