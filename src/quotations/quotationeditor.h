#pragma once

#include "dictionaries/dictionaries.h"
#include "widgets/recordeditor.h"

#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class TFrm_Data;

// "新增报价" / "编辑报价": a quotation of the current customer, written through the data
// module's quotation set so the workspace's list shows it as soon as it is posted.
class TFrm_Addbj : public RecordEditor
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

private:
    QWidget *buildForm();
    void addBox(QWidget *w, const char *name, const char *column);
    QLineEdit *line(const char *name, const char *column, bool readOnly = false);
    QWidget *combo(const char *name, const char *column, std::function<QStringList()> source);
    QWidget *memo(const char *name, const char *column);
    void clearForm();
    void number();
    void loadCurrent();
    void showView(const QString &code);
    bool store() override;

    TFrm_Data &m_data;
    Mode m_mode;
    EmployeePick m_pickEmployee;
    QLineEdit *m_code = nullptr;
    QDateEdit *m_date = nullptr;
};
