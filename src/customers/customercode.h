#pragma once

#include <QString>

// The code proposed after `code` when customers are numbered automatically: the last four
// characters (the whole code when shorter) counted up by one and kept at four digits at least
// (KH0009 -> KH0010, 12 -> 0013, X9999 -> X10000). Empty when that part is not a number.
QString nextCustomerCode(const QString &code);

// True when the last four characters (the whole code when shorter) are digits.
bool customerCodeEndsInNumber(const QString &code);

class Database;
// The first code after `taken`, counted up as nextCustomerCode() does, that no customer in
// the database has (another workstation may have taken several meanwhile). Empty when the
// code does not end in a number or the codes cannot be read.
QString nextFreeCustomerCode(Database &db, const QString &taken);
