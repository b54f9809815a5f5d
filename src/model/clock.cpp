/*
 * Gives the program's current time: the fixed one while a valid time is set, otherwise the system
 * clock.
 */
#include "clock.h"

namespace {
QDateTime &fixed()
{
    static QDateTime when;
    return when;
}
} // namespace

namespace Clock {

QDateTime now()
{
    return fixed().isValid() ? fixed() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setFixed(const QDateTime &when)
{
    fixed() = when;
}

void reset()
{
    fixed() = QDateTime();
}

} // namespace Clock
