/*
 * Turns the filled criteria of a statistics screen into one parameterised condition. Each
 * condition adds its "?" and pushes exactly one parameter, so the order of the parameters follows
 * the order of the conditions, with the scope's parameters first. The statement and its pieces are
 * kept so they can be reused later.
 */
#include "statisticsquery.h"

#include "model/database.h"

namespace {

using Match = CriterionDefinition::Match;

// Each case pushes its value before returning the text that holds the matching placeholder.
QString condition(const Database &db, const FilledCriterion &f, QVariantList &params)
{
    const QString col = QLatin1String(f.def.column);
    switch (f.def.match) {
    case Match::Contains:
        params << Database::containsPattern(f.value.toString());
        return db.likeNoCase(col);
    case Match::StartsWith:
        params << Database::startsPattern(f.value.toString());
        return db.likeNoCase(col);
    case Match::OnOrAfter:
        params << f.value.toDate().startOfDay();
        return col + QStringLiteral(" >= ?");
    case Match::OnOrBefore:
        // The whole of the last day counts, whatever time a row carries.
        params << f.value.toDate().addDays(1).startOfDay();
        return col + QStringLiteral(" < ?");
    case Match::TextFrom:
        // Here the column is compared as text, so the date is given as yyyy-MM-dd, which sorts in
        // the same order as the dates.
        params << f.value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return col + QStringLiteral(" >= ?");
    case Match::TextTo:
        params << f.value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return col + QStringLiteral(" <= ?");
    }
    return {};
}

} // namespace

StatisticsQuery StatisticsQuery::build(const Database &db, const StatisticsDefinition &def,
                                       const QList<FilledCriterion> &filled, const QString &scope,
                                       const QVariantList &scopeParams)
{
    StatisticsQuery q;
    QStringList parts;
    if (!scope.isEmpty()) {
        parts << QLatin1Char('(') + scope + QLatin1Char(')');
        q.params << scopeParams;
    }
    for (const FilledCriterion &f : filled) {
        parts << QLatin1Char('(') + condition(db, f, q.params) + QLatin1Char(')');
        q.columns << QLatin1String(f.def.column);
    }
    // The parentheses set each condition apart, so joining with "AND" and no spaces still gives
    // "(a)AND(b)".
    q.where = parts.join(QStringLiteral("AND"));
    q.orderBy = QLatin1String(def.orderBy);
    // The full statement is built for reference; the list itself reads through where, params and
    // orderBy.
    q.sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(def.source));
    if (!q.where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + q.where;
    if (!q.orderBy.isEmpty())
        q.sql += QStringLiteral(" ORDER BY ") + q.orderBy;
    return q;
}
