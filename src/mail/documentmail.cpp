/*
 * Prepares mail of a bill, statement or quotation from the data module's current row. draft reads
 * the number, customer and addresses from that row and the database, runs the report, keeps it as
 * PDF bytes and fills the subject and body templates. message turns a draft plus the operator's
 * recipient and texts into a MailMessage with the PDF attached. record stores the sent mail as a
 * T_Schedule row through ActivityStore.
 */
#include "documentmail.h"

#include "activities/activitystore.h"
#include "mailsettings.h"
#include "model/clock.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/textlimit.h"
#include "printing/pagepainter.h"
#include "printing/reportrunner.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString kBills = QStringLiteral("frx_Bills");
const QString kStatement = QStringLiteral("frx_dz");
const QString kQuotation = QStringLiteral("frx_bj");

// Report names are matched without regard to case.
bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBill(const QString &report)
{
    return same(report, kBills) || same(report, kStatement);
}

// Returns the first column of the first row, trimmed, or an empty string when the query gives no
// row.
QString firstText(TFrm_Data &data, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = data.db().query(sql, values);
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Skips blanks and any address already listed in any letter case, so the order of calls decides
// which address is proposed first.
void addAddress(QStringList *list, const QString &address)
{
    const QString a = address.trimmed();
    if (!a.isEmpty() && !list->contains(a, Qt::CaseInsensitive))
        list->append(a);
}

// The row the document is printed from: number, customer and addresses.
bool readCurrent(TFrm_Data &data, const QString &report, MailDraft *d, QString *error)
{
    // Bills and statements read Qry_BILL and its BillCode field, quotations read Qry_Daily and
    // billcode. Without an open set and a current row nothing is read.
    RecordSet *set = isBill(report) ? data.Qry_BILL : data.Qry_Daily;
    if (!set->isOpen() || set->currentRow() < 0) {
        *error = isBill(report) ? QStringLiteral("请先选择一张交易单据")
                                : QStringLiteral("请先选择一条报价记录");
        return false;
    }
    d->number = set->value(isBill(report) ? QStringLiteral("BillCode") : QStringLiteral("billcode"))
                    .toString()
                    .trimmed();
    d->custCode = set->value(QStringLiteral("CustCode")).toString().trimmed();
    // A row without a number has not been saved yet.
    if (d->number.isEmpty()) {
        *error = d->documentName + QStringLiteral("没有编号，请先保存");
        return false;
    }
    QSqlQuery cust = data.db().query(
        QStringLiteral("SELECT Company, email FROM Custom WHERE CustCode = ?"), {d->custCode});
    // When the customer is not found, both its mail and company stay empty, because isValid is
    // false after a failed next.
    const QString customerMail = cust.next() ? cust.value(1).toString() : QString();
    d->company = cust.isValid() ? cust.value(0).toString().trimmed() : QString();
    // Bills put the customer's own address first, quotations the row's email field; the other one
    // follows when it differs.
    if (isBill(report)) {
        addAddress(&d->addresses, customerMail);
        // The bill's recipient, when he is among the customer's recipients with an address.
        addAddress(&d->addresses,
                   firstText(data,
                             QStringLiteral("SELECT Email FROM Contact WHERE CustCode = ? AND "
                                            "Company = ? AND ContactName = ? ORDER BY ContactId"),
                             {d->custCode, set->value(QStringLiteral("F_User")).toString(),
                              set->value(QStringLiteral("oldbill")).toString()}));
    } else {
        addAddress(&d->addresses, set->value(QStringLiteral("email")).toString());
        addAddress(&d->addresses, customerMail);
    }
    d->ownCompany = firstText(data, QStringLiteral("SELECT Company FROM Info"), {});
    return true;
}

bool writePdf(const ReportDocument &doc, QByteArray *pdf, QString *error)
{
    // The temporary directory and its file are removed when dir goes out of scope, so the bytes
    // are read into *pdf before returning.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    if (!dir.isValid() || !PagePainter::writePdf(doc, path, error))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    *pdf = f.readAll();
    return true;
}

} // namespace

namespace DocumentMail {

bool canMail(const QString &report)
{
    return isBill(report) || same(report, kQuotation);
}

// Every report other than the two bill reports is named as a quotation.
QString documentName(const QString &report)
{
    if (same(report, kBills))
        return QStringLiteral("请款单");
    if (same(report, kStatement))
        return QStringLiteral("对账单");
    return QStringLiteral("报价单");
}

// Each placeholder is replaced in turn: "{单据} {编号}" with 报价单 and Q1 gives "报价单 Q1".
QString fill(const QString &text, const MailDraft &d)
{
    QString out = text;
    out.replace(QStringLiteral("{单据}"), d.documentName);
    out.replace(QStringLiteral("{编号}"), d.number);
    out.replace(QStringLiteral("{客户}"), d.company);
    out.replace(QStringLiteral("{本公司}"), d.ownCompany);
    return out;
}

QString attachmentName(const QString &documentName, const QString &number)
{
    QString safe = number;
    for (QChar &c : safe)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    return documentName + u'-' + safe + QStringLiteral(".pdf");
}

bool draft(TFrm_Data &data, ReportRunner &runner, const QString &report,
           const MailSettings &settings, MailDraft *out, QString *error, QWidget *parent,
           const ReportRenderer::Progress &progress)
{
    MailDraft d;
    d.report = report;
    d.documentName = documentName(report);
    // The row is read before the report runs, so no report is prepared without a saved current
    // document. *out is written only when every step succeeds.
    if (!readCurrent(data, report, &d, error))
        return false;
    const ReportDocument doc = runner.prepare(report, isBill(report), parent, nullptr, progress);
    // A cancelled preparation returns false with *error cleared.
    if (doc.cancelled) {
        error->clear();
        return false;
    }
    if (doc.pages.isEmpty()) {
        *error = d.documentName + QStringLiteral("没有内容，不能发送");
        return false;
    }
    QString why;
    if (!writePdf(doc, &d.pdf, &why)) {
        *error = QStringLiteral("无法生成 PDF 文件：") + why;
        return false;
    }
    d.attachmentName = attachmentName(d.documentName, d.number);
    d.subject = fill(settings.subjectTemplate, d);
    d.body = fill(settings.bodyTemplate, d);
    *out = d;
    return true;
}

MailMessage message(const MailDraft &draft, const MailSettings &settings, const QString &to,
                    const QString &subject, const QString &body)
{
    MailMessage m;
    // The sender address comes from the account and the display name from the settings; the only
    // attachment is the draft's PDF.
    m.fromAddress = settings.account.fromAddress;
    m.fromName = settings.fromName;
    m.to = to.trimmed();
    m.subject = subject;
    m.body = body;
    m.attachments << MailAttachment{draft.attachmentName, "application/pdf", draft.pdf};
    return m;
}

QString activityText(const MailDraft &draft, const QString &to)
{
    return QStringLiteral("发送%1 %2 给 %3").arg(draft.documentName, draft.number, to.trimmed());
}

bool record(TFrm_Data &data, const MailDraft &draft, const QString &to, const QString &subject,
            QString *error)
{
    ActivityValues v;
    const QString text = activityText(draft, to);
    // Subject and contact go through TextLimit::cut with 50, while the memo keeps the full text,
    // the mail subject and the attachment name.
    v.subject = TextLimit::cut(text, 50);
    v.type = kActivityType;
    v.company = draft.company;
    v.contact = TextLimit::cut(to.trimmed(), 50);
    v.startDate = ActivityRules::startDateText(Clock::now().date());
    v.memo = text + QStringLiteral("\n邮件主题：") + subject + QStringLiteral("\n附件：") +
             draft.attachmentName;
    // The workspace's list shows the new row at once when it stands on this customer.
    const bool shown = data.Qry_Schedule->isOpen() && data.currentCustCode() == draft.custCode;
    RecordSet own(data.db());
    RecordSet *set = data.Qry_Schedule;
    // Otherwise a private set is opened on a query that returns no row (1 = 0), which still gives
    // the table's columns. T_Schedule and ScheduleID are set as the table and key to write.
    if (!shown) {
        set = &own;
        if (!own.open(QStringLiteral("SELECT * FROM T_Schedule WHERE 1 = 0"))) {
            *error = own.lastError();
            return false;
        }
        own.setUpdateTable(QStringLiteral("T_Schedule"), QStringLiteral("ScheduleID"));
    }
    return ActivityStore::insert(*set, draft.custCode, v, data.op().name(), error);
}

} // namespace DocumentMail
