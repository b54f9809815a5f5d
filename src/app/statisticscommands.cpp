/*
 * For each of four statistics screens, registers a child-window factory and a handler under the
 * same command name. Running the command calls ShowChildWindow, which keeps at most one window of
 * each kind.
 */
#include "statisticscommands.h"

#include "mainwindow.h"
#include "model/commandnames.h"
#include "statistics/statisticsscreens.h"
#include "statistics/statisticswindow.h"

void installStatisticsCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    const struct
    {
        const char *command;
        StatisticsDefinition (*make)();
    } screens[] = {{CommandName::M_jy, StatisticsScreens::transactions},
                   {CommandName::m_bj, StatisticsScreens::quotations},
                   {CommandName::N33, StatisticsScreens::consignees},
                   {CommandName::N43, StatisticsScreens::activities}};
    for (const auto &s : screens) {
        const QString kind = QLatin1String(s.command);
        // The function pointer is copied into the factory, so each window opened builds a fresh
        // definition.
        auto make = s.make;
        main.registerChild(
            kind, [make](TFrm_Main *owner) { return new StatisticsWindow(owner->data(), make()); });
        main.setHandler(kind, [m, kind] { m->ShowChildWindow(kind); });
    }
}
