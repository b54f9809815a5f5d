#pragma once

#include <QByteArray>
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

// One record: type, length, body.
QByteArray xlsRecord(quint16 type, const QByteArray &body);
// A workbook whose one sheet holds these records (between its BOF and EOF); the globals get
// `globalRecords` after their XFs (FORMAT, SST).
bool writeXlsRecords(const QString &path, const QByteArray &sheetRecords,
                     const QByteArray &globalRecords = {});
// The compound file around a workbook stream.
bool writeCompound(const QString &path, QByteArray workbookStream);
