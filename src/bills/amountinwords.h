#pragma once

#include <QString>

// An amount in Chinese capital figures as statements and payment requests print it: every
// digit with its unit, zeros included, down to 分, with no "整" ("200" gives
// 贰佰零拾零元零角零分). The amount is taken to 2 decimals from its 18-significant-digit text,
// a following digit of 5 or more rounding up.
//
// A negative amount is written "负" and the words of its absolute value (an amount that
// rounds to 0 has no sign). An amount of 13 or more integer digits has no unit for its
// highest digits: the result is then empty, and the caller reports "金额超出范围".
QString AmountInWords(double amount);
