#pragma once

#include "widgets/editorentry.h"

#include <QString>

// AddBill, EditBill and DelBill on the current customer's bills; a bill goes with its cargo lines.
EditorEntry::Commands billCommands();
// Shows the bill whose code begins with `code`, without saving (transaction statistics).
bool viewBill(TFrm_Data &data, const QString &code, QWidget *parent);
