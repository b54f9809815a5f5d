/*
 * Wires the activity entry commands, the N_Awoke command and a ReminderPoll that opens the same
 * reminder list once activities fall due. The poll is parented to the main window, which owns it.
 */
#include "activitycommands.h"

#include "activities/activityentry.h"
#include "activities/reminderpoll.h"
#include "activities/reminderwindow.h"
#include "entrycommands.h"
#include "mainwindow.h"
#include "model/commandnames.h"
#include "widgets/seams.h"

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
    installEntryCommands(main, activityCommands(), true);
    main.setHandler(CommandName::N_Awoke, [m] { openReminders(*m); });
    new ReminderPoll(
        main.data(), main.reminderTimer(), [m] { openReminders(*m); }, &main);
}
