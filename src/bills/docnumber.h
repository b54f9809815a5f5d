#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

// Bill and quotation codes: the customer code, the day as "yyyyMMdd", and a daily sequence
// written with at least two digits ("01", "02", ..., "99", "100", ...).

QString docCodePrefix(const QString &custCode, QDate day);

// The sequence of code after prefix: the characters that follow it, read as a number when
// they are digits only (at most 18 of them). -1 when code is not prefix followed by such a
// sequence, so a code of a customer whose own code merely begins with this one never counts.
qint64 docSequence(QStringView code, QStringView prefix);

// seq with at least two digits.
QString docSequenceText(qint64 seq);

QString docCode(const QString &prefix, qint64 seq);
