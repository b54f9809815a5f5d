#pragma once

#include "recipient.h"

#include <QDialog>

#include <optional>

class DataGrid;
class QStatusBar;
class RecordSet;
class TFrm_Data;

// "请选择收件人": the current customer's recipients, whoever entered them; the one chosen is
// handed back for the bill's consignee block.
class TFrm_Selectsjr : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Selectsjr(TFrm_Data &data, QWidget *parent = nullptr);

    RecordSet *contacts() const { return m_set; }
    DataGrid *grid() const { return m_grid; }
    // Set by "选择&S" (all texts empty when the list was empty); none after "关闭&Q".
    std::optional<Recipient> choice() const { return m_choice; }

    // Reads the current customer's recipients again; false (after a message) on failure.
    bool reload();
    // "选择&S" or a double-click: takes the current row and closes.
    void choose();

protected:
    void done(int result) override;

private:
    TFrm_Data &m_data;
    RecordSet *m_set;
    DataGrid *m_grid;
    QStatusBar *m_bar;
    std::optional<Recipient> m_choice;
};
