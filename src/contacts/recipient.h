#pragma once

#include <QStringList>

class RecordSet;

// A recipient's consignee block as a bill takes it, in the order of columns().
struct Recipient
{
    // Company, ContactName, Department, Tel, Mobile, Fax, Address, PostCode.
    static const QStringList &columns();
    // The set's current row; empty texts when the set has no current row.
    static Recipient fromCurrent(const RecordSet &set);

    QString value(const QString &column) const;

    QStringList values;
};
