#pragma once

#include <QComboBox>

#include <functional>

// An editable combo whose list is read afresh each time it drops down; what the operator
// typed stays in the box, whether or not the list holds it.
class DropDownCombo : public QComboBox
{
    Q_OBJECT
public:
    using Source = std::function<QStringList()>;

    explicit DropDownCombo(QWidget *parent = nullptr);

    void setSource(Source source) { m_source = std::move(source); }
    // Replaces the list from the source without touching the text shown.
    void refill();
    void showPopup() override;

private:
    Source m_source;
};
