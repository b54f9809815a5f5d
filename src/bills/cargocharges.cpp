/*
 * Derives cargo measures and amounts: cargoVolume turns dimensions in centimetres into cubic feet
 * and cubic metres, and cargoLineAmount chooses tiji, caiji or zzl by the jifei word and prices it
 * through chargeAmount.
 */
#include "cargocharges.h"

#include <QString>

CargoVolume cargoVolume(double chang, double number, double kuan, double gao)
{
    // One extended-precision chain in this order, starting from the length as whole
    // ten-thousandths; reordering it changes the last digits of the results.
    long double v = scaledTo4(chang);
    // Example: chang 120, 2 pieces, kuan 50, gao 40 gives 1,200,000 × 2 × 50 × 40 = 4,800,000,000.
    // That is 16.9509… cubic feet after dividing by 28317 and then 10000, and 0.48 m³ after
    // dividing by 1,000,000 and then 10000.
    v *= number;
    v *= kuan;
    v *= gao;
    long double feet = v;
    feet /= 28317.0L;
    feet /= 10000.0L;
    long double metres = v;
    metres /= 1000000.0L;
    metres /= 10000.0L;
    return {static_cast<double>(feet), static_cast<double>(metres)};
}

ChargeBasis chargeBasis(const QString &jifei)
{
    if (jifei == QStringLiteral("体积"))
        return ChargeBasis::Volume;
    if (jifei == QStringLiteral("材积"))
        return ChargeBasis::CubicFeet;
    if (jifei == QStringLiteral("重量"))
        return ChargeBasis::Weight;
    return ChargeBasis::None;
}

std::optional<Money> chargeAmount(Money price, double quantity)
{
    // Example: quantity 0.48 gives 4800; at price 100 that is 480,000, and divided by 10000 it
    // gives 48.
    long double amount = scaledTo4(quantity);
    amount *= static_cast<long double>(price.toDouble());
    amount /= 10000.0L;
    bool ok = false;
    const Money money = Money::fromDouble(static_cast<double>(amount), &ok);
    // Money::fromDouble reports an amount outside its range through ok.
    if (!ok)
        return std::nullopt;
    return money;
}

std::optional<Money> cargoLineAmount(const QString &jifei, Money price, double tiji, double caiji,
                                     double zzl)
{
    switch (chargeBasis(jifei)) {
    case ChargeBasis::Volume:
        return chargeAmount(price, tiji);
    case ChargeBasis::CubicFeet:
        return chargeAmount(price, caiji);
    case ChargeBasis::Weight:
        return chargeAmount(price, zzl);
    case ChargeBasis::None:
        break;
    }
    return std::nullopt;
}
