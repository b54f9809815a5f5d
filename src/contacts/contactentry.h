#pragma once

class QWidget;
class TFrm_Data;

// What the AddContact, EditContact and DelContact commands run on the current customer's
// recipients. Each returns false when it did nothing.
bool addContact(TFrm_Data &data, QWidget *parent);
bool editCurrentContact(TFrm_Data &data, QWidget *parent);
// Deletes the current recipient after the ownership test and the question.
bool deleteCurrentContact(TFrm_Data &data, QWidget *parent);
