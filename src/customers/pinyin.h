#pragma once

#include <QString>

// Pinyin initials for the customer list's short code: one lower-case letter per Chinese
// character, ASCII letters, digits and signs kept as typed, blanks and anything unknown
// dropped ("北京ABC" -> "bjABC").
QString PinyinInitials(const QString &text);
