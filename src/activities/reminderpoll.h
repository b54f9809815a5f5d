#pragma once

#include <QObject>

#include <functional>

class QTimer;
class TFrm_Data;

// The reminder timer's work: while the operator wants the pop-up, look for activities due
// today and, when there are some, stop the timer and open the reminder window.
class ReminderPoll : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<void()>;

    // Runs on every timeout of `timer`.
    ReminderPoll(TFrm_Data &data, QTimer *timer, Opener open, QObject *parent = nullptr);

    void tick();

private:
    TFrm_Data &m_data;
    QTimer *m_timer;
    Opener m_open;
    // A message box runs an event loop; ticks meanwhile must not start another one.
    bool m_busy = false;
    // A failing query is reported once, not every second, until it works again.
    bool m_reported = false;
};
