/*
 * Gives Addbj, editbj and Delbj their handlers. Add and edit show 已保存 in the status bar only when
 * their entry function returns true; delete shows nothing here.
 */
#include "quotationcommands.h"

#include "mainwindow.h"
#include "quotations/quotationentry.h"
#include "widgets/seams.h"

void installQuotationCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("Addbj"), [m] {
        if (addQuotation(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("editbj"), [m] {
        if (editCurrentQuotation(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("Delbj"), [m] { deleteCurrentQuotation(m->data(), m); });
}
