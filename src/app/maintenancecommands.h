#pragma once

class TFrm_Main;

// Backup, data clearing, the free column names, the program name and the company data.
void installMaintenanceCommands(TFrm_Main &main);
