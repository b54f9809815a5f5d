#pragma once

class QWidget;
class TFrm_Data;

// What the AddCust and EditCust commands run. `autoNumbering` is the program's in-memory copy
// of T_SoftInfo.F_custCode; the editor stores the operator's choice there and in the table.
// Both return true when at least one customer was saved.
bool addCustomer(TFrm_Data &data, QWidget *parent, bool &autoNumbering);
// Does nothing (false) when the customer list holds no rows.
bool editCurrentCustomer(TFrm_Data &data, QWidget *parent, bool &autoNumbering);
