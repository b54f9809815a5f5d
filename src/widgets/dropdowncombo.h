#pragma once

#include <QComboBox>

#include <functional>

class TFrm_Data;

// An editable drop-down that fills itself each time it drops down, so it always offers what
// the dictionaries hold now. Typed text that is not in the list is accepted.
class DropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    using Source = std::function<QStringList()>;

    explicit DropDownCombo(QWidget *parent = nullptr);

    void setSource(Source source) { m_source = std::move(source); }
    // Fills the items, keeping the typed text.
    void refill();
    void showPopup() override;

private:
    Source m_source;
};

// Fills `combo` with a name list's trimmed names in name order.
void FillNameList(TFrm_Data &data, const QString &table, QComboBox *combo);
// Limits a box to what the column holds, so nothing is cut silently.
class QLineEdit;
void limitToColumn(QLineEdit *edit, const QString &table, const QString &column);
