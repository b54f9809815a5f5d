/*
 * Proposes the code for a new category from one table. An empty table gets "01". Otherwise the
 * codes one level below the parent are scanned for their highest two-digit tail, and the next
 * number is offered unless 99 is already used. A failed read keeps the default Error kind with the
 * database's message.
 */
#include "categoryproposal.h"

#include "codelevel.h"
#include "model/database.h"

#include <QSqlQuery>

CategoryProposal proposeCategoryCode(Database &db, const QString &table, const QString &selected,
                                     bool child)
{
    CategoryProposal out;
    const QVariant count = db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    if (!count.isValid()) {
        out.text = db.lastError();
        return out;
    }
    if (count.toInt() == 0) {
        out.kind = CategoryProposal::Kind::First;
        out.code = QStringLiteral("01");
        return out;
    }

    // A sibling shares the selected code's parent. With "0102" selected, a sibling gets parent
    // "01" and a child gets parent "0102".
    const QString parent = child ? selected : categoryParentCode(selected);
    QSqlQuery q = db.query(QStringLiteral("SELECT trim(Code) FROM %1 WHERE length(trim(Code)) = ? "
                                          "AND %2")
                               .arg(table, db.likeNoCase(QStringLiteral("trim(Code)"))),
                           {parent.size() + 2, Database::startsPattern(parent)});
    if (!q.isActive()) {
        out.text = db.lastError();
        return out;
    }
    int last = 0;
    while (q.next()) {
        const QString tail = q.value(0).toString().right(2);
        if (isDigitCode(tail))
            last = qMax(last, tail.toInt());
    }
    if (last >= 99) {
        out.kind = CategoryProposal::Kind::Full;
        out.text = child ? QStringLiteral("该节点的下级编码已用到99,不能再新增下级节点!")
                         : QStringLiteral("该级编码已用到99,不能再新增同级节点!");
        return out;
    }
    out.kind = CategoryProposal::Kind::Code;
    // E.g. parent "01" with "0101", "0102" and "0105" gives last 5 and the code "0106"; a gap
    // below the highest is not reused.
    out.code = parent + QStringLiteral("%1").arg(last + 1, 2, 10, QLatin1Char('0'));
    return out;
}
