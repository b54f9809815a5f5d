#pragma once

class IniFile;

// The reminder pop-up setting: key Awoke in section [other] of Config.ini; 0 asks for the
// pop-up, anything else (or nothing) does not.
namespace ReminderSetting {

bool popUpWanted(const IniFile &ini);
// Writes 0 (wanted) or 1 at once; false when the file cannot be written.
bool setPopUpWanted(IniFile &ini, bool wanted);

} // namespace ReminderSetting
