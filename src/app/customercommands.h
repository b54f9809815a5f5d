#pragma once

class TFrm_Custom;
class TFrm_Main;

// Gives the customer commands their work and registers the customer workspace.
void installCustomerCommands(TFrm_Main &main);
// The open customer workspace, or null.
TFrm_Custom *customerWorkspace(const TFrm_Main &main);
