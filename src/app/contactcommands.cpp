/*
 * Binds the three contact commands to the contact entry functions, reporting 已保存 in the status bar
 * when add or edit returns true. It then gives each command's action a short tool tip.
 */
#include "contactcommands.h"

#include "widgets/commands.h"
#include "contacts/contactentry.h"
#include "mainwindow.h"
#include "widgets/seams.h"

#include <QAction>

void installContactCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("AddContact"), [m] {
        if (addContact(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("EditContact"), [m] {
        if (editCurrentContact(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("DelContact"), [m] { deleteCurrentContact(m->data(), m); });
    const std::pair<const char *, QString> hints[] = {{"AddContact", QStringLiteral("新增")},
                                                      {"EditContact", QStringLiteral("编辑")},
                                                      {"DelContact", QStringLiteral("删除")}};
    // action() is dereferenced unchecked, so every name here must already be registered in
    // Commands before this runs.
    for (const auto &[command, hint] : hints)
        main.commands().action(QString::fromLatin1(command))->setToolTip(hint);
}
