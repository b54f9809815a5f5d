#pragma once

class TFrm_Main;

// Gives the operator commands (list, own password) their work.
void installOperatorCommands(TFrm_Main &main);
