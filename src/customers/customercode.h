#pragma once

#include <QString>

// The code proposed after `code` when customers are numbered automatically: the last four
// characters (the whole code when shorter) counted up by one and kept at four digits at least
// (KH0009 -> KH0010, 12 -> 0013, X9999 -> X10000). Empty when that part is not a number.
QString nextCustomerCode(const QString &code);

// True when the last four characters (the whole code when shorter) are digits.
bool customerCodeEndsInNumber(const QString &code);
