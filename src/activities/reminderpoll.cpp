/*
 * Checks on each timer timeout whether any activity is due today, filtered by
 * ActivityStore::dueOwner of the current operator, and calls the opener once some are. A failing
 * query shows one error box, parented to the timer's parent widget. It stays silent until a query
 * succeeds again, and the timer keeps running meanwhile.
 */
#include "reminderpoll.h"

#include "activitystore.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "remindersetting.h"
#include "widgets/seams.h"

#include <QTimer>
#include <QWidget>

ReminderPoll::ReminderPoll(TFrm_Data &data, QTimer *timer, Opener open, QObject *parent)
    : QObject(parent), m_data(data), m_timer(timer), m_open(std::move(open))
{
    connect(m_timer, &QTimer::timeout, this, &ReminderPoll::tick);
}

void ReminderPoll::tick()
{
    if (m_busy || !ReminderSetting::popUpWanted(m_data.ini()))
        return;
    m_busy = true;
    bool due = false;
    QString error;
    if (!ActivityStore::anyDue(m_data.db(), Clock::today(), &due, &error,
                               ActivityStore::dueOwner(m_data.op()))) {
        if (!m_reported) {
            m_reported = true;
            Prompt::error(qobject_cast<QWidget *>(m_timer->parent()), QStringLiteral("错误"),
                          QStringLiteral("查询联系活动提醒失败：\n") + error);
        }
        m_busy = false;
        return;
    }
    // A successful query rearms the one-time failure report.
    m_reported = false;
    if (due) {
        // Stopped before the opener runs, so no further ticks arrive while the modal window is
        // open.
        m_timer->stop();
        if (m_open)
            m_open();
    }
    m_busy = false;
}
