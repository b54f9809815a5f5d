#pragma once

#include "widgets/editorentry.h"

#include <QString>

// Addbj, editbj and Delbj on the current customer's quotations.
EditorEntry::Commands quotationCommands();
// Shows the quotation whose code begins with `code`, without saving (quotation statistics).
bool viewQuotation(TFrm_Data &data, const QString &code, QWidget *parent);
