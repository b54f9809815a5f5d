#pragma once

class QWidget;
class TFrm_Data;

// What the AddSchedule, EditSchedule and DelSchedule commands run, on the data module's
// activity list of the current customer. Each returns true when something was saved or
// deleted.

// Opens nothing when there is no current customer.
bool addActivity(TFrm_Data &data, QWidget *parent);
// Opens nothing when the activity list is empty.
bool editCurrentActivity(TFrm_Data &data, QWidget *parent);
// The ownership test, the question, then the delete; a failed delete is reported.
bool DelSchedule(TFrm_Data &data, QWidget *parent);
