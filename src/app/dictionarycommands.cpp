/*
 * Binds the dictionary commands to their screens through two tables. Each list command gets a
 * handler that opens its list with the frame's data, its command set and the frame as parent. Each
 * single-screen command gets a handler that passes only the data and the frame. M_Other and
 * Sys_Other both open the same other-lists screen.
 */
#include "dictionarycommands.h"

#include "dictionaries/dictionaries.h"
#include "mainwindow.h"
#include "model/commandnames.h"

void installDictionaryCommands(TFrm_Main &main)
{
    // The handlers capture this pointer. They are kept in the frame's own handler table, so the
    // pointer is valid whenever they can run.
    TFrm_Main *m = &main;
    using List = void (*)(TFrm_Data &, Commands &, QWidget *);
    const std::pair<const char *, List> lists[] = {{CommandName::M_Goods, showCountryList},
                                                   {CommandName::M_yg, showEmployeeList},
                                                   {CommandName::M_yh, showBankList}};
    for (const auto &[command, list] : lists)
        main.setHandler(QString::fromLatin1(command),
                        [m, list] { list(m->data(), m->commands(), m); });
    using Screen = void (*)(TFrm_Data &, QWidget *);
    const std::pair<const char *, Screen> screens[] = {{CommandName::AddGoods, addCountry},
                                                       {CommandName::EditGoods, editCountry},
                                                       {CommandName::DelGoods, deleteCountry},
                                                       {CommandName::M_Other, showOtherLists},
                                                       {CommandName::Sys_Other, showOtherLists}};
    for (const auto &[command, screen] : screens)
        main.setHandler(QString::fromLatin1(command), [m, screen] { screen(m->data(), m); });
}
