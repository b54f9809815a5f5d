#pragma once

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QRadioButton;
class TFrm_Data;

// "导出客户电子信箱": writes the e-mail addresses of the customer list as shown, one per line,
// into the Export folder. The list's current customer stays where it is.
class TFrm_Email : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Email(TFrm_Data &data, QWidget *parent = nullptr);

    // Runs the export; the number of addresses written, or -1 when nothing was written.
    int start();
    QString targetPath() const;

private:
    TFrm_Data &m_data;
    QRadioButton *m_current;
    QLineEdit *m_name;
    QProgressBar *m_progress;
};
