#pragma once

#include "customerimport.h"
#include "sheetdata.h"

#include <QDialog>

class DataGrid;
class FailureList;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class RecordSet;
class TFrm_Data;

// "字段映射": the mapping rows of the target in a grid where the operator sets, for each
// table column, the sheet header that feeds it; "开始(&S)" imports the sheet once.
class TFrm_Import : public QDialog
{
    Q_OBJECT
public:
    TFrm_Import(TFrm_Data &data, const QString &target, const SheetData &sheet,
                QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    RecordSet *mappings() const { return m_set; }
    // "开始(&S)": false when the mapping was refused (the button stays enabled) or nothing ran.
    bool start();
    // "试导入(&T)": every row checked as the import would, nothing kept; may run again.
    bool trial();
    // "保存失败记录(&F)": the failed rows of the last run as a workbook with their reasons.
    bool saveFailed();
    // "取消(&Q)" closes the dialog, or stops a running import after the current row.
    void reject() override;
    // "帮助(&H)"
    void help();
    const CustomerImport::Outcome &outcome() const { return m_outcome; }
    // The failed rows of the last run: sheet row, code, name, reason.
    QTableView *failures() const { return m_failures; }

private:
    void setUpGrid();
    bool storePending();
    bool runImport(bool trial);
    bool acceptMappings(QList<CustomerImport::Mapping> *mappings);

    TFrm_Data &m_data;
    QString m_target;
    CustomerImport::Outcome runStreamed(const QList<CustomerImport::Mapping> &mappings,
                                        const CustomerImport::Options &options);
    SheetData m_sheet;
    RecordSet *m_set;
    DataGrid *m_grid;
    QProgressBar *m_progress;
    QPushButton *m_start;
    QPushButton *m_trial;
    QPushButton *m_saveFailed;
    QPushButton *m_cancel;
    bool m_running = false;
    bool m_cancelled = false;
    QTableView *m_failures;
    FailureList *m_failureList;
    CustomerImport::Outcome m_outcome;
};
