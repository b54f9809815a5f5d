#include "dictionarycommands.h"

#include "dictionaries.h"
#include "mainwindow.h"

void installDictionaryCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    using Screen = void (*)(TFrm_Data &, QWidget *);
    const std::pair<const char *, Screen> entries[] = {
        {"M_Goods", showCountryList}, {"AddGoods", addCountry},     {"EditGoods", editCountry},
        {"DelGoods", deleteCountry},  {"M_yg", showEmployeeList},   {"M_yh", showBankList},
        {"M_Other", showOtherLists},  {"Sys_Other", showOtherLists}};
    for (const auto &[command, screen] : entries)
        main.setHandler(QString::fromLatin1(command), [m, screen] { screen(m->data(), m); });
}
