#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Writes a minimal .xls (BIFF8 in a compound file): strings as LABEL cells, numbers as NUMBER
// cells, QDate values as numbers in the built-in date format, a map {"formula": result} as a
// FORMULA record with that stored result (a text one followed by its STRING record). With
// `inactiveFirst`, that sheet comes first and `rows` is the second, active sheet. Made here
// so the fixture's content is in plain sight.
bool writeTinyXls(const QString &path, const QList<QVariantList> &rows,
                  const QList<QVariantList> &inactiveFirst = {});
