/*
 * Entry points for the main window's operator commands; each runs its dialog modally on the stack.
 */
#include "operatorentry.h"

#include "changepassword.h"
#include "operatorlist.h"

#include <QPointer>

void showOperatorList(TFrm_Data &data, QWidget *parent)
{
    TFrm_UserList list(data, parent);
    list.exec();
}

void changeOwnPassword(TFrm_Data &data, QWidget *parent)
{
    // The pointer clears itself when the dialog is destroyed on return, so only a call made during
    // exec's event loop is ignored.
    static QPointer<TFrm_ChangePass> open;
    if (open)
        return;
    TFrm_ChangePass dialog(data, parent);
    open = &dialog;
    dialog.exec();
}
