#pragma once

class TFrm_Main;

// Gives AddBill, EditBill and DelBill their work on the current customer's bills.
void installBillCommands(TFrm_Main &main);
