#pragma once

#include <QDateTime>

// "Now" for the whole program; tests fix it.
namespace Clock {

QDateTime now();
QDate today();
void setFixed(const QDateTime &when);
void reset();

} // namespace Clock
