/*
 * Installs the customer import command. The command prepares a sheet from a workbook, runs the
 * mapping dialog on it, and refreshes an open customer workspace when at least one row was
 * imported. When preparation returns false, the command ends without showing the dialog.
 */
#include "importcommands.h"

#include "customercommands.h"
#include "customers/workspace.h"
#include "import/customerimport.h"
#include "import/importdialog.h"
#include "import/importstart.h"
#include "mainwindow.h"
#include "model/commandnames.h"
#include "model/datamodule.h"

namespace {

void importCustomers(TFrm_Main &main)
{
    SheetData sheet;
    if (!ImportStart::prepare(main.data(), &main, &sheet))
        return;
    TFrm_Import dlg(main.data(), CustomerImport::kTarget, sheet, &main);
    dlg.exec();
    // The open customer list would not show the new customers otherwise.
    if (dlg.outcome().succeeded > 0)
        if (TFrm_Custom *w = customerWorkspace(main))
            w->refreshCustomers();
}

} // namespace

void installImportCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(CommandName::sss1, [m] { importCustomers(*m); });
}
