#pragma once

class TFrm_Main;

// Gives the customer commands their work and registers the customer workspace.
void installCustomerCommands(TFrm_Main &main);
