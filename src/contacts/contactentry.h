#pragma once

#include "widgets/editorentry.h"

// AddContact, EditContact and DelContact on the current customer's recipients; deleting tests
// the owner first.
EditorEntry::Commands contactCommands();
