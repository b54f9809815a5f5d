#pragma once

#include <QString>

class QWidget;
class TFrm_Data;

// What the Addbj, editbj and Delbj commands run on the current customer's quotations. Each
// returns false when it did nothing.
bool addQuotation(TFrm_Data &data, QWidget *parent);
bool editCurrentQuotation(TFrm_Data &data, QWidget *parent);
// Shows the quotation whose code begins with `code`, without saving (quotation statistics).
bool viewQuotation(TFrm_Data &data, const QString &code, QWidget *parent);
bool deleteCurrentQuotation(TFrm_Data &data, QWidget *parent);
