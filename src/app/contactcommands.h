#pragma once

class TFrm_Main;

// Gives AddContact, EditContact and DelContact their work on the current customer.
void installContactCommands(TFrm_Main &main);
