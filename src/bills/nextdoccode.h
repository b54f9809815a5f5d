#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

class Database;

enum class DocKind {
    Bill,     // T_sale.BillCode
    Quotation // T_bj.billcode
};

// The next code of a bill or a quotation of a customer on a day: the customer code, the day
// as "yyyyMMdd", and the highest sequence that follows that prefix among this customer's own
// codes, plus one ("01" when there is none). The sequence is compared as a number, so after
// 99 comes 100 and then 101. Codes of other customers never count, even when their customer
// code begins with this one's; "%" and "_" in a customer code are plain characters.
//
// Nothing is reserved. Two workstations numbering at once compute the same code; for bills
// the unique rule on T_sale.BillCode refuses the second insert, and the caller (the bill
// editor) numbers again with minSequence = docSequence(refused code, prefix) + 1. Passing
// that floor steps over a code this function does not count (one stored under another
// customer, or differing only in letter case where the database ignores case), which would
// otherwise be computed again and again. Quotation codes have no unique rule.
//
// Returns an empty text on a database error, with the driver's reason in *error.
QString nextDocCode(Database &db, DocKind kind, const QString &custCode, QDate day,
                    QString *error = nullptr, qint64 minSequence = 1);
