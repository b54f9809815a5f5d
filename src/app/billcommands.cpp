/*
 * Binds the three bill commands to the bill entry functions, with the main window as data source
 * and parent. Add and edit report 已保存 in the status bar only when they return true.
 */
#include "billcommands.h"

#include "billeditor/billentry.h"
#include "mainwindow.h"
#include "widgets/seams.h"

void installBillCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("AddBill"), [m] {
        if (addBill(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("EditBill"), [m] {
        if (editCurrentBill(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("DelBill"), [m] { deleteCurrentBill(m->data(), m); });
}
