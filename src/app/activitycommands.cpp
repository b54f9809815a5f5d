#include "activitycommands.h"

#include "activities/activityentry.h"
#include "widgets/commands.h"
#include "mainwindow.h"
#include "activities/reminderpoll.h"
#include "activities/reminderwindow.h"
#include "widgets/seams.h"

#include <QAction>
#include <QTimer>

void openReminders(TFrm_Main &main)
{
    main.reminderTimer()->stop();
    TFrm_Awoke1 window(main.data(), &main);
    window.exec();
}

void installActivityCommands(TFrm_Main &main)
{
    TFrm_Main *m = &main;
    main.setHandler(QStringLiteral("AddSchedule"), [m] {
        if (addActivity(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("EditSchedule"), [m] {
        if (editCurrentActivity(m->data(), m))
            Prompt::status(m, QStringLiteral("已保存"));
    });
    main.setHandler(QStringLiteral("DelSchedule"), [m] { DelSchedule(m->data(), m); });
    main.setHandler(QStringLiteral("N_Awoke"), [m] { openReminders(*m); });
    const std::pair<const char *, QString> hints[] = {{"AddSchedule", QStringLiteral("新增")},
                                                      {"EditSchedule", QStringLiteral("编辑")},
                                                      {"DelSchedule", QStringLiteral("删除")}};
    for (const auto &[command, hint] : hints)
        main.commands().action(QString::fromLatin1(command))->setToolTip(hint);
    new ReminderPoll(
        main.data(), main.reminderTimer(), [m] { openReminders(*m); }, &main);
}
