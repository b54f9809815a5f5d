#pragma once

#include <QDialog>
#include <QStringList>

class Commands;
class DataGrid;
class QLabel;
class QPushButton;
class RecordSet;
class TFrm_Data;
struct DictionaryKind;

// The list screen of countries, employees or banks ("国家管理", …): the shared set in a grid,
// add, edit, delete, search, Excel and print, and for employees and banks a picking mode that
// hands the current row back to the editor that asked.
class DictionaryList : public QDialog
{
    Q_OBJECT
public:
    DictionaryList(TFrm_Data &data, const DictionaryKind &kind, QWidget *parent = nullptr);

    // The add, edit and delete buttons follow the enabled state of the kind's commands (a list
    // opened from the menu; a picker's buttons are plain).
    void followCommands(Commands &commands);

    // Shows the pick button; a pick closes the screen with the row's values in picked().
    void setPicking(bool on);
    // The chosen row's values in the kind's column order; empty when nothing was picked.
    QStringList picked() const { return m_picked; }

    DataGrid *grid() const { return m_grid; }
    QString statusText() const;

    // What the buttons do. Each is safe to call whatever state the list is in.
    void addRow();
    void editRow();
    void deleteRow();
    void openSearch();
    void exportExcel();
    void print();
    bool pick();
    // Lays the grid out again after the set was reopened, and counts the rows.
    void relayout();

protected:
    void done(int result) override;

private:
    QPushButton *addButton(const char *name, const QString &text);
    void followCommand(Commands &commands, QPushButton *button, const QString &command);
    void afterEdit();

    TFrm_Data &m_data;
    const DictionaryKind &m_kind;
    RecordSet *m_set;
    DataGrid *m_grid;
    QLabel *m_status;
    QPushButton *m_add, *m_edit, *m_delete, *m_search = nullptr, *m_excel, *m_print, *m_select;
    bool m_picking = false;
    QStringList m_picked;
};
