#pragma once

#include "widgets/documentmailer.h"

#include <functional>

class ReportRunner;
class TFrm_Data;
class TFrm_SendMail;

// The program's mailer: the document prepared as PDF by the report runner, then the
// "发送邮件" window over it.
class ReportMailer : public DocumentMailer
{
public:
    using ShowDialog = std::function<void(TFrm_SendMail &)>;

    ReportMailer(TFrm_Data &data, ReportRunner &runner);

    // Tests act on the window instead of waiting for a person.
    void setShowDialog(ShowDialog show) { m_show = std::move(show); }

    void mail(QWidget *parent, const QString &report, Lines lines) override;

private:
    TFrm_Data &m_data;
    ReportRunner &m_runner;
    ShowDialog m_show;
};
