#include "quotationcommands.h"

#include "mainwindow.h"
#include "quotationentry.h"

void installQuotationCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("Addbj"), [m] { addQuotation(m->data(), m); });
    main.setHandler(QStringLiteral("editbj"), [m] { editCurrentQuotation(m->data(), m); });
    main.setHandler(QStringLiteral("Delbj"), [m] { deleteCurrentQuotation(m->data(), m); });
}
