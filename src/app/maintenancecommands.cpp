/*
 * Binds the maintenance commands to modal dialogs built on the frame's database, settings file or
 * current operator, and each handler returns only when its dialog ends. Clearing data always
 * refreshes an open customer workspace afterwards, whatever the dialog's result. Editing the free
 * column names lays out the workspace's columns again. Both look up the workspace at that moment,
 * so nothing happens if it is closed, and Sys_Company and M_Company share one handler.
 */
#include "maintenancecommands.h"

#include "customercommands.h"
#include "customers/workspace.h"
#include "mail/mailoptionsdialog.h"
#include "maintenance/backupdialog.h"
#include "maintenance/cleardatadialog.h"
#include "maintenance/clearhistorydialog.h"
#include "maintenance/companyinfodialog.h"
#include "maintenance/customfieldsdialog.h"
#include "maintenance/programnamedialog.h"
#include "mainwindow.h"
#include "model/commandnames.h"
#include "model/datamodule.h"

namespace {

void clearData(TFrm_Main &main)
{
    TFrm_ClearData dlg(main.data().db(), &main);
    dlg.exec();
    // The open lists would otherwise still show what was cleared.
    if (TFrm_Custom *w = customerWorkspace(main))
        w->refreshCustomers();
}

void customFieldNames(TFrm_Main &main)
{
    TFrm_option dlg(main.data().db(), &main);
    dlg.exec();
    // Runs whether or not the dialog was accepted, so the layout is rebuilt even after a cancel.
    if (TFrm_Custom *w = customerWorkspace(main))
        w->layoutCustomers();
}

} // namespace

void installMaintenanceCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(CommandName::M_Backup, [m] {
        TFrm_Backup dlg(m->data().db(), m->data().ini(), m);
        dlg.exec();
    });
    main.setHandler(CommandName::N25, [m] { clearData(*m); });
    main.setHandler(CommandName::N28, [m] { customFieldNames(*m); });
    main.setHandler(CommandName::M_ClearHistory, [m] {
        TFrm_ClearHistory dlg(m->data().db(), m->data().op(), m);
        dlg.exec();
    });
    main.setHandler(CommandName::N27, [m] {
        Tfrm_optionsetup dlg(m->data().db(), m->data().ini(), m);
        dlg.exec();
    });
    main.setHandler(CommandName::N_MailSetup, [m] {
        TFrm_MailOptions dlg(m->data().ini(), m);
        dlg.exec();
    });
    const auto company = [m] {
        TFrm_Softinfo dlg(m->data().db(), m);
        dlg.exec();
    };
    main.setHandler(CommandName::Sys_Company, company);
    main.setHandler(CommandName::M_Company, company);
}
