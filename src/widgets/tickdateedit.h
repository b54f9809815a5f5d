#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date box with a tick: the date counts only while the tick is set.
class TickDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TickDateEdit(QWidget *parent = nullptr);

    bool isChecked() const;
    void setChecked(bool on);
    QDate date() const;
    void setDate(const QDate &date);
    // The date when ticked, else an invalid date.
    QDate checkedDate() const { return isChecked() ? date() : QDate(); }

    QCheckBox *tick() const { return m_tick; }
    QDateEdit *dateEdit() const { return m_date; }

private:
    QCheckBox *m_tick;
    QDateEdit *m_date;
};
