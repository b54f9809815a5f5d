#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads an .xls (BIFF) workbook with freexl.
namespace XlsReader {

// The first sheet over its stored dimensions: whole numbers without decimals, dates as
// "yyyy-MM-dd" (with " HH:mm:ss" when they carry a time). False, with the reason in
// *error, when the workbook cannot be read.
bool read(const QString &path, QList<QStringList> *cells, QString *error);

} // namespace XlsReader
