/*
 * Runs the customer editor modally in add or edit mode, copies the operator's auto-numbering
 * choice back into the caller's flag and reports whether any customer was saved.
 */
#include "customerentry.h"

#include "customereditor.h"
#include "model/datamodule.h"
#include "model/recordset.h"

namespace {
bool run(TFrm_Data &data, QWidget *parent, bool &autoNumbering, TFrm_AddCust::Mode mode)
{
    TFrm_AddCust editor(data, mode, autoNumbering, parent);
    editor.exec();
    autoNumbering = editor.autoNumbering();
    return editor.savedCount() > 0;
}
} // namespace

bool addCustomer(TFrm_Data &data, QWidget *parent, bool &autoNumbering)
{
    return run(data, parent, autoNumbering, TFrm_AddCust::Mode::Add);
}

bool editCurrentCustomer(TFrm_Data &data, QWidget *parent, bool &autoNumbering)
{
    // Editing needs an open, non-empty list with a current row.
    if (!data.Qry_Cust->isOpen() || data.Qry_Cust->isEmpty() || data.Qry_Cust->currentRow() < 0)
        return false;
    return run(data, parent, autoNumbering, TFrm_AddCust::Mode::Edit);
}
