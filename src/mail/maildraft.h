#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A document ready to be sent: its PDF, the addresses it may go to and the texts the dialog
// starts from.
struct MailDraft
{
    QString report;       // frx_Bills, frx_dz or frx_bj
    QString documentName; // 请款单, 对账单, 报价单
    QString number;       // the bill's or quotation's number
    QString custCode;
    QString company;       // the customer's
    QString ownCompany;    // the office's (Info)
    QStringList addresses; // the customer's and the recipient's, the first is proposed
    QString subject;
    QString body;
    QString attachmentName; // 请款单-<number>.pdf
    QByteArray pdf;
};
