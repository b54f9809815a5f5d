#include "dictionarycommands.h"

#include "dictionaries/dictionaries.h"
#include "mainwindow.h"

void installDictionaryCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    using List = void (*)(TFrm_Data &, Commands &, QWidget *);
    const std::pair<const char *, List> lists[] = {
        {"M_Goods", showCountryList}, {"M_yg", showEmployeeList}, {"M_yh", showBankList}};
    for (const auto &[command, list] : lists)
        main.setHandler(QString::fromLatin1(command),
                        [m, list] { list(m->data(), m->commands(), m); });
    using Screen = void (*)(TFrm_Data &, QWidget *);
    const std::pair<const char *, Screen> screens[] = {{"AddGoods", addCountry},
                                                       {"EditGoods", editCountry},
                                                       {"DelGoods", deleteCountry},
                                                       {"M_Other", showOtherLists},
                                                       {"Sys_Other", showOtherLists}};
    for (const auto &[command, screen] : screens)
        main.setHandler(QString::fromLatin1(command), [m, screen] { screen(m->data(), m); });
}
