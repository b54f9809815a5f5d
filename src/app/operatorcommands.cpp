#include "operatorcommands.h"

#include "mainwindow.h"
#include "operators/operatorentry.h"

void installOperatorCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    const auto list = [m] { showOperatorList(m->data(), m); };
    main.setHandler(QStringLiteral("Sys_User"), list);
    main.setHandler(QStringLiteral("M_UserList"), list);
    main.setHandler(QStringLiteral("N31"), [m] { changeOwnPassword(m->data(), m); });
}
