#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QPushButton;
class RecordSet;

// The four record buttons of an editor ("第一条" … "末一条") over a record set. A click
// moves the set's current row and then says so, so the editor can load the row reached.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Move { First, Prior, Next, Last };

    explicit RecordNavigator(QWidget *parent = nullptr);

    // Null, or a set that is not open, leaves every button disabled.
    void setRecordSet(RecordSet *set);
    // Asked before every move; false keeps the current row (the editor's input is not lost).
    void setLeaveCheck(std::function<bool()> mayLeave) { m_mayLeave = std::move(mayLeave); }
    QPushButton *button(Move how) const { return m_buttons.value(how); }
    // Enables the buttons that can move from the current row.
    void updateButtons();
    void move(Move how);

signals:
    void moved();

private:
    RecordSet *m_set = nullptr;
    std::function<bool()> m_mayLeave;
    QList<QPushButton *> m_buttons;
};
