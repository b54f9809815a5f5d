#include "contactcommands.h"

#include "contactentry.h"
#include "mainwindow.h"

void installContactCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("AddContact"), [m] { addContact(m->data(), m); });
    main.setHandler(QStringLiteral("EditContact"), [m] { editCurrentContact(m->data(), m); });
    main.setHandler(QStringLiteral("DelContact"), [m] { deleteCurrentContact(m->data(), m); });
}
