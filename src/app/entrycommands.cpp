/*
 * Wires one record kind's add, edit and remove functions, taken from an EditorEntry::Commands set,
 * to the frame's commands. Add and edit are wrapped so that a true return shows a saved message on
 * the status line, while remove runs bare. The optional tooltips are set afterwards on the same
 * command actions.
 */
#include "entrycommands.h"

#include "mainwindow.h"
#include "widgets/commands.h"
#include "widgets/seams.h"

#include <QAction>

namespace {

void setHints(TFrm_Main &main, const EditorEntry::Commands &entry)
{
    const std::pair<const char *, QString> hints[] = {{entry.add, QStringLiteral("新增")},
                                                      {entry.edit, QStringLiteral("编辑")},
                                                      {entry.remove, QStringLiteral("删除")}};
    for (const auto &[command, hint] : hints)
        main.commands().action(QString::fromLatin1(command))->setToolTip(hint);
}

} // namespace

void installEntryCommands(TFrm_Main &main, const EditorEntry::Commands &entry, bool hints)
{
    TFrm_Main *m = &main;
    // Wraps a save function: the handler it returns reports on the status line only when the
    // function returns true, so a cancelled or failed save stays silent.
    const auto saving = [m](bool (*run)(TFrm_Data &, QWidget *)) {
        return [m, run] {
            if (run(m->data(), m))
                Prompt::status(m, QStringLiteral("已保存"));
        };
    };
    main.setHandler(QString::fromLatin1(entry.add), saving(entry.addRecord));
    main.setHandler(QString::fromLatin1(entry.edit), saving(entry.editRecord));
    const auto remove = entry.removeRecord;
    main.setHandler(QString::fromLatin1(entry.remove), [m, remove] { remove(m->data(), m); });
    if (hints)
        setHints(main, entry);
}
