#pragma once

#include <QDialog>

class DataGrid;
class QCheckBox;
class QMenu;
class RecordSet;
class QLabel;
class TFrm_Data;

// The list of activities whose reminder date is today, whoever owns them.
class TFrm_Awoke1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Awoke1(TFrm_Data &data, QWidget *parent = nullptr);

    RecordSet *recordSet() const { return m_set; }
    DataGrid *grid() const { return m_grid; }
    QMenu *contextMenu() const { return m_menu; }

    // Reads today's activities again and lays the columns out.
    void refresh();
    // Opens the activity editor in edit mode on a row of the list; nothing on an empty list.
    void editRow(int row);

private:
    void setPopUp(bool wanted);
    void fitToColumns();

    TFrm_Data &m_data;
    RecordSet *m_set;
    DataGrid *m_grid;
    QCheckBox *m_popUp;
    QMenu *m_menu;
    QLabel *m_count = nullptr;
};
