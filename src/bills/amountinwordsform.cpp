/*
 * Reads and writes the AmountWords key in section "other": a stored 1 selects the financial form,
 * and any other value, or a missing key (read as 0), selects the program form.
 */
#include "amountinwordsform.h"

#include "model/inifile.h"

namespace {
const QString kSection = QStringLiteral("other");
const QString kKey = QStringLiteral("AmountWords");
} // namespace

namespace AmountWordsSetting {

AmountWordsForm form(const IniFile &ini)
{
    return ini.intValue(kSection, kKey, 0) == 1 ? AmountWordsForm::Financial
                                                : AmountWordsForm::Program;
}

bool setForm(IniFile &ini, AmountWordsForm form)
{
    return ini.setValue(kSection, kKey, form == AmountWordsForm::Financial ? 1 : 0);
}

} // namespace AmountWordsSetting
