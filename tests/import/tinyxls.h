#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Writes a minimal .xls (BIFF8 in a compound file) with one sheet: strings as LABEL cells,
// numbers as NUMBER cells, QDate values as numbers in the built-in date format. Enough for
// freexl, and made here so the fixture's content is in plain sight.
bool writeTinyXls(const QString &path, const QList<QVariantList> &rows);
