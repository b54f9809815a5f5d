#pragma once

class Commands;

// Registers every command and rights-governed menu item with its caption, shortcut and the
// rights position that enables it.
void registerCommands(Commands &commands);
