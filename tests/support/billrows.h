#pragma once

#include "billeditor/billstore.h"
#include "model/recordset.h"

#include <QDateTime>
#include <QVariantList>

// A bill's header values in BillStore's column order, and a set of cargo lines to go with it,
// for tests that store bills without the editor.
namespace BillRows {

inline QVariantList header(const QString &code, const QString &custCode)
{
    static const QStringList numbers = {"baozhuang", "tihuo", "baojia", "baojia1",
                                        "zafei",     "ys",    "hj",     "js"};
    QVariantList v;
    for (const QString &c : BillStore::headerColumns()) {
        const QString lower = c.toLower();
        if (lower == QLatin1String("billcode"))
            v << code;
        else if (lower == QLatin1String("saledate"))
            v << QDateTime(QDate(2024, 1, 5), QTime(0, 0));
        else if (lower == QLatin1String("custcode"))
            v << custCode;
        else if (numbers.contains(lower))
            v << 0.0;
        else
            v << QStringLiteral("x");
    }
    return v;
}

// Opens `lines` empty, in cached mode, with `count` complete lines waiting to be stored.
inline bool prepareLines(RecordSet &lines, int count)
{
    if (!lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE 1 = 0")))
        return false;
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    lines.setCachedUpdates(true);
    for (int i = 0; i < count; ++i) {
        lines.append();
        lines.setValue(QStringLiteral("chang"), 10.0 + i);
        lines.setValue(QStringLiteral("Number"), 1);
        lines.setValue(QStringLiteral("SaleMoney"), 5.0);
        if (!lines.post())
            return false;
    }
    return true;
}

} // namespace BillRows
