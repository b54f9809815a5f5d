/*
 * Gives the operator commands their work: Sys_User and M_UserList share one lambda that shows the
 * operator list, and N31 changes the logged-in operator's own password.
 */
#include "operatorcommands.h"

#include "mainwindow.h"
#include "model/commandnames.h"
#include "operators/operatorentry.h"

void installOperatorCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    const auto list = [m] { showOperatorList(m->data(), m); };
    main.setHandler(CommandName::Sys_User, list);
    main.setHandler(CommandName::M_UserList, list);
    main.setHandler(CommandName::N31, [m] { changeOwnPassword(m->data(), m); });
}
