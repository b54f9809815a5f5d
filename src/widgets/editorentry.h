#pragma once

#include <QDialog>

#include <utility>

class DetailLink;
class QWidget;
class RecordSet;
class TFrm_Data;

// What the commands that open a record editor share: the editor opens only on a current row,
// modally, made for one opening.
namespace EditorEntry {

// The add, edit and delete commands of one kind of record of the current customer, by command
// name. Each function returns true when something was saved or deleted.
struct Commands
{
    const char *add;
    const char *edit;
    const char *remove;
    bool (*addRecord)(TFrm_Data &data, QWidget *parent);
    bool (*editRecord)(TFrm_Data &data, QWidget *parent);
    bool (*removeRecord)(TFrm_Data &data, QWidget *parent);
};

// True when `set` is open on a current row.
bool hasCurrentRow(const RecordSet &set);
// Reads the current customer's detail rows if nobody has (the workspace may be closed); false,
// with the reason shown, when they cannot be read.
bool detailsOpen(DetailLink &link, const RecordSet &details, QWidget *parent);

// Opens an `Editor` made from `args` when `set` has a current row; true when the operator
// saved (the frame then says "已保存").
template <class Editor, class... Args> bool open(const RecordSet &set, Args &&...args)
{
    if (!hasCurrentRow(set))
        return false;
    Editor editor(std::forward<Args>(args)...);
    return editor.exec() == QDialog::Accepted;
}

} // namespace EditorEntry
