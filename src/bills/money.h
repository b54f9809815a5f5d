#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <compare>

// An amount with 4 decimals, held as a count of ten-thousandths so that sums never drift.
// Range: about ±922 337 203 685 477; conversions refuse values outside it.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromScaled(qint64 units) { return Money(units); }

    // x * 10000 in extended precision, to the nearest integer with ties to even. ok is false
    // (and the result 0) for NaN, infinities and values out of range.
    static Money fromDouble(double x, bool *ok = nullptr);
    // Decimal text such as "-12.5" or "813.6456" with optional blanks around it, read exactly;
    // digits beyond the fourth decimal round half to even. Empty text is 0.
    static Money fromString(QStringView text, bool *ok = nullptr);
    // A value as a grid cell or a database driver gives it: null and empty text are 0, text is
    // read exactly (a numeric column read at full precision), floating point goes through
    // fromDouble, integers are taken as they are.
    static Money fromVariant(const QVariant &value, bool *ok = nullptr);

    constexpr qint64 scaled() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }
    // The double nearest to the amount.
    double toDouble() const { return double(m_units) / double(Scale); }
    // Shortest exact text: "672", "813.6456", "-0.5".
    QString toString() const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return a += b; }
    friend constexpr Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};

// q4 of x as a whole number of ten-thousandths, kept in extended precision so that callers
// can go on multiplying without leaving it.
long double scaledTo4(double x);

// Bill totals to 2 decimals: x divided by the double nearest 0.01 (slightly above 0.01) in
// extended precision, nearest integer with ties to even, times that 0.01. The larger divisor
// sends an exact half down: 150.375 gives 150.37, 0.125 gives 0.12, while 12.345 (held
// slightly above) gives 12.35.
double roundTo2(double x);

// "General" text of a number: at most 15 significant digits, no trailing zeros, no exponent
// between 1e-4 and 1e15 ("12.5", "0.0001", "1E15", "1.5E-5").
QString formatGeneral(double x);
