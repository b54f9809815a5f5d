#pragma once

class TFrm_Main;

// Gives the activity commands and the reminder list their work, and puts the reminder timer
// (Timer1) to work.
void installActivityCommands(TFrm_Main &main);

// Opens the reminder list modally; the automatic pop-up stays off until the next login.
void openReminders(TFrm_Main &main);
