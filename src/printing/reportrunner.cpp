#include "reportrunner.h"

#include "bills/amountinwords.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "previewwindow.h"
#include "model/recordset.h"
#include "reportlibrary.h"
#include "reportrenderer.h"
#include "widgets/seams.h"

#include <QSqlQuery>

ReportRunner::ReportRunner(TFrm_Data &data, ReportLibrary &library)
    : m_data(data), m_library(library), m_show([](TFrm_Preview &w) { w.exec(); })
{
}

void ReportRunner::preview(QWidget *parent, const QString &report, Lines lines)
{
    show(parent, report, false, lines);
}

void ReportRunner::previewWithAmountInWords(QWidget *parent, const QString &report, Lines lines)
{
    show(parent, report, true, lines);
}

void ReportRunner::show(QWidget *parent, const QString &report, bool amountInWords, Lines lines)
{
    if (lines == Lines::OfCurrentBill)
        followCurrentBill(m_data);
    const Report *r = m_library.find(report);
    const QString caption = r ? r->caption() : report;
    TFrm_Preview window(prepare(report, amountInWords, parent), caption, parent);
    window.setJobName(jobName(caption, amountInWords));
    if (r)
        window.setRelayout(
            [this, report, amountInWords](const ReportPage &page) {
                return prepare(report, amountInWords, nullptr, &page);
            },
            r->tpl().page);
    m_show(window);
}

QString ReportRunner::jobName(const QString &caption, bool ofBill) const
{
    RecordSet *bills = m_data.Qry_BILL;
    if (!ofBill || !bills->isOpen() || bills->currentRow() < 0)
        return caption;
    return caption + u' ' + bills->value(QStringLiteral("BillCode")).toString();
}

QHash<QString, QString> ReportRunner::fieldCaptions() const
{
    QHash<QString, QString> out;
    QSqlQuery q =
        m_data.db().query(QStringLiteral("SELECT Field, Name FROM T_FieldShow ORDER BY ID"));
    while (q.next()) {
        const QString field = q.value(0).toString().trimmed().toLower();
        const QString name = q.value(1).toString().trimmed();
        if (!field.isEmpty() && !name.isEmpty() && !out.contains(field))
            out.insert(field, name);
    }
    return out;
}

void ReportRunner::previewTemplate(QWidget *parent, const ReportTemplate &tpl, const QString &title)
{
    QStringList problems;
    const ReportTemplate withWords = withAmountInWords(tpl, m_data, &problems);
    const ReportData data = ReportData::fromDataModule(m_data);
    TFrm_Preview window(ReportRenderer(withWords, data).run(), title, parent);
    m_show(window);
}

ReportData::FieldNames ReportRunner::fieldNames() const
{
    return ReportData::fromDataModule(m_data).fieldNames();
}

ReportDocument ReportRunner::prepare(const QString &report, bool amountInWords, QWidget *parent,
                                     const ReportPage *page)
{
    const Report *r = m_library.find(report);
    ReportTemplate tpl = r ? r->tpl() : ReportTemplate{};
    if (page)
        tpl.page = *page;
    QStringList problems;
    if (amountInWords) {
        tpl = withAmountInWords(tpl, m_data, &problems);
        if (problems.contains(QStringLiteral("金额超出范围")))
            Prompt::warn(parent, QStringLiteral("提示"), QStringLiteral("金额超出范围"));
    }
    const ReportData data = ReportData::fromDataModule(m_data);
    ReportDocument doc = ReportRenderer(tpl, data).run();
    doc.problems = problems + doc.problems;
    return doc;
}

ReportTemplate ReportRunner::withAmountInWords(const ReportTemplate &tpl, TFrm_Data &data,
                                               QStringList *problems)
{
    ReportTemplate out = tpl;
    RecordSet *bills = data.Qry_BILL;
    const bool haveBill = bills->isOpen() && bills->currentRow() >= 0;
    const QString words =
        haveBill ? AmountInWords(bills->value(QStringLiteral("hj")).toDouble()) : QString();
    if (haveBill && words.isEmpty())
        *problems << QStringLiteral("金额超出范围");
    if (ReportObject *memo = out.findObject(kAmountMemo))
        memo->text = words;
    else
        *problems << QStringLiteral("模板中没有 %1，大写金额未打印").arg(kAmountMemo);
    return out;
}

void ReportRunner::followCurrentBill(TFrm_Data &data)
{
    RecordSet *lines = data.Qry_billDetail;
    // Lines typed and not yet saved belong to an open editor; never drop them.
    if (lines->hasPendingUpdates() || lines->state() != RecordSet::State::Browse)
        return;
    if (!data.billDetailLink()->isActive() ||
        data.billDetailLink()->masterValue() != data.Qry_BILL->value(QStringLiteral("BillCode")))
        data.billDetailLink()->refresh();
}
