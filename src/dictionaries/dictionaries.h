#pragma once

#include "countrypicker.h"

#include <QString>

#include <optional>

class Commands;
class QWidget;
class TFrm_Data;

// What the main window's commands and the editors call. Each screen is modal, made for one
// opening and destroyed when it closes.

// M_Goods, M_yg, M_yh: the list screens, their buttons following the main window's commands.
void showCountryList(TFrm_Data &data, Commands &commands, QWidget *parent);
void showEmployeeList(TFrm_Data &data, Commands &commands, QWidget *parent);
void showBankList(TFrm_Data &data, Commands &commands, QWidget *parent);
// M_Other and the menu item "其它管理": the twelve name lists.
void showOtherLists(TFrm_Data &data, QWidget *parent);

// AddGoods, EditGoods, DelGoods from the main menu: they act on the shared country set,
// which is opened first when no list has opened it yet.
void addCountry(TFrm_Data &data, QWidget *parent);
void editCountry(TFrm_Data &data, QWidget *parent);
void deleteCountry(TFrm_Data &data, QWidget *parent);

// The country picker; nothing when the operator closes it without a choice.
std::optional<CountryChoice> pickCountry(TFrm_Data &data, QWidget *parent);

struct EmployeeChoice
{
    QString name;  // goodscode
    QString tel;   // goodsName
    QString fax;   // GoodsUnit
    QString email; // Units
};
// The employee list in picking mode, for the quotation editor.
std::optional<EmployeeChoice> pickEmployee(TFrm_Data &data, QWidget *parent);

struct BankChoice
{
    QString bank;     // jm
    QString account;  // Name
    QString holder;   // zw
    QString currency; // bz
};
// The bank list in picking mode, for the bill editor. Without right 15 nothing can be picked.
std::optional<BankChoice> pickBank(TFrm_Data &data, QWidget *parent);
