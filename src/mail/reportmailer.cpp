/*
 * Mails one report: it checks that the report can be mailed, that server and sender are set and
 * that the password could be read, builds the PDF draft under a progress box, then shows the send
 * window over the draft through m_show. By default m_show runs the window modally with exec.
 */
#include "reportmailer.h"

#include "documentmail.h"
#include "mailsettings.h"
#include "model/datamodule.h"
#include "printing/reportrunner.h"
#include "sendmaildialog.h"
#include "widgets/progressbox.h"
#include "widgets/seams.h"

ReportMailer::ReportMailer(TFrm_Data &data, ReportRunner &runner)
    : m_data(data), m_runner(runner), m_show([](TFrm_SendMail &d) { d.exec(); })
{
}

void ReportMailer::mail(QWidget *parent, const QString &report, Lines lines)
{
    const QString caption = QStringLiteral("发送邮件");
    if (!DocumentMail::canMail(report)) {
        Prompt::notYet(parent);
        return;
    }
    QString problem;
    const MailSettings settings = MailSettingsStore::load(m_data.ini(), &problem);
    if (!settings.configured() || settings.account.fromAddress.isEmpty()) {
        Prompt::warn(parent, caption,
                     QStringLiteral("还没有设置邮件服务器和发件人地址：请先在\"系统\"菜单的"
                                    "\"邮件设置\"中填写"));
        return;
    }
    if (!problem.isEmpty()) {
        Prompt::warn(parent, caption, problem);
        return;
    }
    // followCurrentBill runs before the draft is made, and only when the lines asked for are those
    // of the current bill.
    if (lines == Lines::OfCurrentBill)
        ReportRunner::followCurrentBill(m_data);
    MailDraft draft;
    QString error;
    bool made = false;
    {
        ProgressBox box(parent, 0, caption, QStringLiteral("正在生成 PDF 文件..."));
        made = DocumentMail::draft(m_data, m_runner, report, settings, &draft, &error, parent,
                                   box.callback());
    }
    if (!made) {
        // A failed draft with an empty error counts as cancelled by the operator, so only a status
        // line is shown.
        if (error.isEmpty())
            Prompt::status(parent, QStringLiteral("报表准备已取消"));
        else
            Prompt::warn(parent, caption, error);
        return;
    }
    TFrm_SendMail dialog(m_data, draft, settings, parent);
    m_show(dialog);
}
