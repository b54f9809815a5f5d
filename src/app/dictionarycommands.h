#pragma once

class TFrm_Main;

// Gives the dictionary commands (countries, employees, banks, other lists) their work.
void installDictionaryCommands(TFrm_Main &main);
