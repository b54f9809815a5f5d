#pragma once

#include "maildraft.h"
#include "mailmessage.h"
#include "printing/reportrenderer.h"

class QWidget;
class ReportRunner;
class TFrm_Data;
struct MailSettings;

// The work behind "发送邮件" without a window: the document of the current bill or quotation
// prepared as PDF with its texts, the message built from what the operator left in the dialog,
// and the contact activity that notes a sent mail.
namespace DocumentMail {

inline const QString kActivityType = QStringLiteral("电子邮件");

// Whether `report` is one this can send, and its caption.
bool canMail(const QString &report);
QString documentName(const QString &report);

// {单据} {编号} {客户} {本公司} replaced by the draft's values.
QString fill(const QString &text, const MailDraft &draft);
// The file name for the attachment: "请款单-KH001-20261201-1.pdf", characters a file system
// refuses replaced by "_".
QString attachmentName(const QString &documentName, const QString &number);

// The draft of the current bill (frx_Bills, frx_dz) or quotation (frx_bj), over the cargo
// lines the data module holds (the caller brings them in line with the bill first when it
// sends a stored bill). False with the reason in *error (empty when the operator cancelled
// the preparation).
bool draft(TFrm_Data &data, ReportRunner &runner, const QString &report,
           const MailSettings &settings, MailDraft *out, QString *error, QWidget *parent = nullptr,
           const ReportRenderer::Progress &progress = {});

// The message for `to` with the operator's subject and body and the PDF attached.
MailMessage message(const MailDraft &draft, const MailSettings &settings, const QString &to,
                    const QString &subject, const QString &body);

// "发送请款单 <number> 给 <address>".
QString activityText(const MailDraft &draft, const QString &to);
// Notes the sent mail among the customer's contact activities; false with *error.
bool record(TFrm_Data &data, const MailDraft &draft, const QString &to, const QString &subject,
            QString *error);

} // namespace DocumentMail
