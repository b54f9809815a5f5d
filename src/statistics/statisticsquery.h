#pragma once

#include "statisticsdefinition.h"

#include <QDate>
#include <QVariant>

class Database;

// A filled criterion: the text typed, or the date chosen.
struct FilledCriterion
{
    CriterionDefinition def;
    QVariant value;
};

// The statement of a statistics screen. Every value is bound: what is typed is searched as
// typed, quotes and % included. Text matches ignore letter case on both databases.
struct StatisticsQuery
{
    QString sql;
    QVariantList params;
    // The same statement in pieces, for a keyed read of the source: the condition (empty
    // for every row) and the order.
    QString where;
    QString orderBy;
    // The columns the conditions read (the scope's apart).
    QStringList columns;

    // "(c1)AND(c2)…" over `filled` in the order given, after the scope condition if any.
    static StatisticsQuery build(const Database &db, const StatisticsDefinition &def,
                                 const QList<FilledCriterion> &filled, const QString &scope,
                                 const QVariantList &scopeParams);
};
