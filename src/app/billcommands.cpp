#include "billcommands.h"

#include "billentry.h"
#include "mainwindow.h"

void installBillCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("AddBill"), [m] { addBill(m->data(), m); });
    main.setHandler(QStringLiteral("EditBill"), [m] { editCurrentBill(m->data(), m); });
    main.setHandler(QStringLiteral("DelBill"), [m] { deleteCurrentBill(m->data(), m); });
}
