#pragma once

#include "dictionaries.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class RecordNavigator;
class TFrm_Data;

// "新增报价" / "编辑报价": a quotation of the current customer, written through the data
// module's quotation set so the workspace's list shows it as soon as it is posted.
class TFrm_Addbj : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    using EmployeePick = std::function<std::optional<EmployeeChoice>(QWidget *parent)>;

    // `viewCode` (edit mode only): show the first quotation whose code begins with it, with
    // saving switched off.
    TFrm_Addbj(TFrm_Data &data, Mode mode, const QString &viewCode = {}, QWidget *parent = nullptr);

    void setEmployeePicker(EmployeePick pick) { m_pickEmployee = std::move(pick); }

    // "选择": the employee's name, telephone, fax and e-mail into the 报价人 boxes.
    void pickEmployee();
    // Btn_OK: checks every box, posts and closes; false with the dialog open otherwise.
    bool save();
    void done(int result) override;

private:
    // A box, the T_bj column it shows and what an empty one is told.
    struct Box
    {
        QString column;
        QWidget *widget;
        QString emptyMessage;
    };

    QWidget *buildForm();
    void addBox(QWidget *w, const char *name, const char *column, const char *emptyMessage);
    QLineEdit *line(const char *name, const char *column, const char *emptyMessage,
                    bool readOnly = false);
    QWidget *combo(const char *name, const char *column, const char *emptyMessage,
                   std::function<QStringList()> source);
    QWidget *memo(const char *name, const char *column, const char *emptyMessage);
    QString boxText(const Box &box) const;
    void setBoxText(const Box &box, const QString &text);
    const Box *firstEmpty() const;
    void clearForm();
    void number();
    void loadCurrent();
    void writeRow();
    void showView(const QString &code);

    TFrm_Data &m_data;
    Mode m_mode;
    EmployeePick m_pickEmployee;
    QList<Box> m_boxes;
    QLineEdit *m_code = nullptr;
    QDateEdit *m_date = nullptr;
    RecordNavigator *m_nav = nullptr;
    QPushButton *m_ok = nullptr;
};
