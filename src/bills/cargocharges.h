#pragma once

#include "money.h"

#include <QString>

#include <optional>

// Measurements and amount of one cargo line. Pieces are measured in centimetres; a cubic
// foot is counted as 28317 cm³, not 28316.85, as the office's tariffs do.

struct CargoVolume
{
    double caiji = 0; // cubic feet
    double tiji = 0;  // cubic metres
};

// The length is brought to 4 decimals; pieces, width and height are used as they are.
// Neither result is rounded.
CargoVolume cargoVolume(double chang, double number, double kuan, double gao);

enum class ChargeBasis { None, Volume, CubicFeet, Weight };

// "体积", "材积" or "重量", compared exactly: blanks around the word make it another text.
ChargeBasis chargeBasis(const QString &jifei);

// Price times the quantity brought to 4 decimals; the product is brought to 4 decimals too.
// Empty when the amount is out of the money range.
std::optional<Money> chargeAmount(Money price, double quantity);

// The line amount for the basis in jifei. Empty when jifei names no basis: the amount then
// stays as it is, possibly typed by hand.
std::optional<Money> cargoLineAmount(const QString &jifei, Money price, double tiji, double caiji,
                                     double zzl);
