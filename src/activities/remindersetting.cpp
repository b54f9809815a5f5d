/*
 * A missing Awoke key reads as -1, so the pop-up stays off until 0 has been written.
 */
#include "remindersetting.h"

#include "model/inifile.h"

namespace {
const QString kSection = QStringLiteral("other");
const QString kKey = QStringLiteral("Awoke");
} // namespace

namespace ReminderSetting {

bool popUpWanted(const IniFile &ini)
{
    return ini.intValue(kSection, kKey, -1) == 0;
}

bool setPopUpWanted(IniFile &ini, bool wanted)
{
    return ini.setValue(kSection, kKey, wanted ? 0 : 1);
}

} // namespace ReminderSetting
