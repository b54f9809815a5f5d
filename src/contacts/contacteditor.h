#pragma once

#include "contactstore.h"
#include "dictionaries/countrypicker.h"
#include "widgets/recordeditor.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class TFrm_Data;
class TickDateEdit;

// "新增收件单位" / "编辑收件单位": one recipient of the current customer, written through the
// data module's contact set so the workspace's grid shows the row as soon as it is posted.
class TFrm_AddContact : public RecordEditor
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // What the 国家地区 button asks; the default opens the country list in picking mode.
    using CountryPick = std::function<std::optional<CountryChoice>(QWidget *parent)>;

    TFrm_AddContact(TFrm_Data &data, Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    void setCountryPicker(CountryPick pick) { m_pickCountry = std::move(pick); }

    // Btn_OK: posts the boxes and closes; false, with the dialog open, when the post fails.
    bool save();
    void pickCountry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBoxes();
    QLineEdit *addLine(const char *name, const char *column);
    void clearBoxes();
    void loadCurrent();
    ContactStore::Row typedRow() const;
    bool store() override;
    void mailTo();

    TFrm_Data &m_data;
    Mode m_mode;
    CountryPick m_pickCountry;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    TickDateEdit *m_birthday = nullptr;
};
