#pragma once

#include "amountinwords.h"

class IniFile;

// Which form of capitals the prints use: key AmountWords in section [other] of Config.ini,
// 1 for the financial form, anything else (or nothing) the program's own form.
namespace AmountWordsSetting {

AmountWordsForm form(const IniFile &ini);
// Writes the choice at once; false when the file cannot be written.
bool setForm(IniFile &ini, AmountWordsForm form);

} // namespace AmountWordsSetting
