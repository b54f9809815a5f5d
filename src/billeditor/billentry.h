#pragma once

#include <QString>

class QWidget;
class TFrm_Data;

// What the AddBill, EditBill and DelBill commands run on the current customer's bills. Each
// returns false when it did nothing.
bool addBill(TFrm_Data &data, QWidget *parent);
bool editCurrentBill(TFrm_Data &data, QWidget *parent);
// Shows the bill whose code begins with `code`, without saving (transaction statistics).
bool viewBill(TFrm_Data &data, const QString &code, QWidget *parent);
// Deletes the current bill with its cargo lines, after the question.
bool deleteCurrentBill(TFrm_Data &data, QWidget *parent);
