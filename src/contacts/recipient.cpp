/*
 * Copies the consignee columns of a set's current row into a list of texts, then reads them back
 * by column name through the shared order of columns().
 */
#include "recipient.h"

#include "model/recordset.h"

const QStringList &Recipient::columns()
{
    // Built once; value() depends on values following this exact order.
    static const QStringList names{QStringLiteral("Company"),    QStringLiteral("ContactName"),
                                   QStringLiteral("Department"), QStringLiteral("Tel"),
                                   QStringLiteral("Mobile"),     QStringLiteral("Fax"),
                                   QStringLiteral("Address"),    QStringLiteral("PostCode")};
    return names;
}

Recipient Recipient::fromCurrent(const RecordSet &set)
{
    Recipient r;
    // A closed set or one without a current row gives eight null texts, one per column.
    const bool has = set.isOpen() && set.currentRow() >= 0;
    for (const QString &column : columns())
        r.values << (has ? set.value(column).toString() : QString());
    return r;
}

QString Recipient::value(const QString &column) const
{
    const qsizetype i = columns().indexOf(column);
    // An unknown column gives an empty text, as does an index beyond values.
    return i >= 0 ? values.value(i) : QString();
}
