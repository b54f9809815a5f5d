#pragma once

#include <QString>

// Category codes: every level adds two digits to its parent's code ("01", "0101", ...).
inline constexpr auto kCategoryPattern = u"222222222222222";

// The level whose running sum of pattern digits first equals the code's length; -1 when no
// prefix of the pattern adds up to it. An empty code is level 0 (the root).
int CodeLevel(const QString &pattern, const QString &code);

// The level of a category code under the two-digits-per-level scheme.
int categoryLevel(const QString &code);
// The code without its last level; empty for a top-level code.
QString categoryParentCode(const QString &code);
// True for a non-empty code of ASCII digits.
bool isDigitCode(const QString &code);
