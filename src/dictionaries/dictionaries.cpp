/*
 * Entry points for the main window's country, employee and bank commands. Each function builds its
 * screen on the stack, runs it modally with exec() and lets it be destroyed on return. The list
 * screens are DictionaryList objects chosen by kind id. The menu's add, edit and delete commands
 * act on the shared Qry_Goods set, going through openCountries first. The employee and bank
 * pickers turn the list's picked strings into choice structs by position, while countries use
 * CountryPicker.
 */
#include "dictionaries.h"

#include "dictionaryeditor.h"
#include "dictionarykind.h"
#include "dictionarylist.h"
#include "dictionaryrules.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "otherlists.h"
#include "widgets/seams.h"

namespace {

const DictionaryKind &countries()
{
    return DictionaryKind::get(DictionaryKind::Countries);
}

void showList(TFrm_Data &data, Commands &commands, DictionaryKind::Id id, QWidget *parent)
{
    DictionaryList list(data, DictionaryKind::get(id), parent);
    list.followCommands(commands);
    list.exec();
}

QStringList pick(TFrm_Data &data, DictionaryKind::Id id, QWidget *parent)
{
    DictionaryList list(data, DictionaryKind::get(id), parent);
    list.setPicking(true);
    list.exec();
    // Read after exec() returns but before the list is destroyed at the end of this scope.
    return list.picked();
}

// The menu's commands may come before any list has opened the set.
bool openCountries(TFrm_Data &data, QWidget *parent)
{
    if (Dictionaries::ensureOpen(data, countries()))
        return true;
    Prompt::error(parent, QStringLiteral("错误"),
                  QStringLiteral("打开国家列表失败：%1").arg(data.Qry_Goods->lastError()));
    return false;
}

void editCountries(TFrm_Data &data, QWidget *parent, DictionaryEditor::Mode mode)
{
    if (!openCountries(data, parent))
        return;
    DictionaryEditor editor(data, countries(), mode, parent);
    editor.exec();
}

} // namespace

void showCountryList(TFrm_Data &data, Commands &commands, QWidget *parent)
{
    showList(data, commands, DictionaryKind::Countries, parent);
}

void showEmployeeList(TFrm_Data &data, Commands &commands, QWidget *parent)
{
    showList(data, commands, DictionaryKind::Employees, parent);
}

void showBankList(TFrm_Data &data, Commands &commands, QWidget *parent)
{
    showList(data, commands, DictionaryKind::Banks, parent);
}

void showOtherLists(TFrm_Data &data, QWidget *parent)
{
    OtherLists screen(data, parent);
    screen.exec();
}

void addCountry(TFrm_Data &data, QWidget *parent)
{
    editCountries(data, parent, DictionaryEditor::Mode::Add);
}

void editCountry(TFrm_Data &data, QWidget *parent)
{
    editCountries(data, parent, DictionaryEditor::Mode::Edit);
}

void deleteCountry(TFrm_Data &data, QWidget *parent)
{
    RecordSet *set = data.Qry_Goods;
    // Returns without a message when there is no current row to delete.
    if (!openCountries(data, parent) || set->currentRow() < 0)
        return;
    // Declining leaves the row in place; only a failed removal shows a message.
    if (!Prompt::askDangerous(parent, QStringLiteral("提示"), countries().deleteQuestion()))
        return;
    if (!set->removeCurrent())
        Prompt::error(parent, QStringLiteral("错误"),
                      QStringLiteral("删除失败：%1").arg(set->lastError()));
}

std::optional<CountryChoice> pickCountry(TFrm_Data &data, QWidget *parent)
{
    CountryPicker picker(data, parent);
    picker.exec();
    return picker.choice();
}

std::optional<EmployeeChoice> pickEmployee(TFrm_Data &data, QWidget *parent)
{
    const QStringList v = pick(data, DictionaryKind::Employees, parent);
    if (v.isEmpty())
        return std::nullopt;
    // Positions 0 to 3 fill the fields in declaration order, and value() turns a missing position
    // into an empty string, so a short list gives blank fields rather than a crash.
    return EmployeeChoice{v.value(0), v.value(1), v.value(2), v.value(3)};
}

std::optional<BankChoice> pickBank(TFrm_Data &data, QWidget *parent)
{
    const QStringList v = pick(data, DictionaryKind::Banks, parent);
    if (v.isEmpty())
        return std::nullopt;
    return BankChoice{v.value(0), v.value(1), v.value(2), v.value(3)};
}
