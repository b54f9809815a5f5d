#include "activitycommands.h"

#include "activityentry.h"
#include "mainwindow.h"
#include "reminderpoll.h"
#include "reminderwindow.h"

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
    main.setHandler(QStringLiteral("AddSchedule"), [m] { addActivity(m->data(), m); });
    main.setHandler(QStringLiteral("EditSchedule"), [m] { editCurrentActivity(m->data(), m); });
    main.setHandler(QStringLiteral("DelSchedule"), [m] { DelSchedule(m->data(), m); });
    main.setHandler(QStringLiteral("N_Awoke"), [m] { openReminders(*m); });
    new ReminderPoll(main.data(), main.reminderTimer(), [m] { openReminders(*m); }, &main);
}
