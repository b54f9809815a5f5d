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
//
// The financial form, as banks ask for it, writes 零 once for a run of zeros, leaves out
// the units of zeros and ends with 整 when there is no 角 and no 分 (3560 gives
// 叁仟伍佰陆拾元整, 10005.5 壹万零伍元伍角, 0.07 柒分).
enum class AmountWordsForm { Program, Financial };

QString AmountInWords(double amount, AmountWordsForm form = AmountWordsForm::Program);
