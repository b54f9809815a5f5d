#pragma once

class TFrm_Main;

// Gives Addbj, editbj and Delbj their work on the current customer's quotations.
void installQuotationCommands(TFrm_Main &main);
