#pragma once

#include "widgets/editorentry.h"

// AddSchedule, EditSchedule and DelSchedule on the data module's activity list of the current
// customer; changing or deleting another operator's activity is refused.
EditorEntry::Commands activityCommands();
