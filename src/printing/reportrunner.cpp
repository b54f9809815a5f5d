#include "reportrunner.h"

#include "amountinwords.h"
#include "datamodule.h"
#include "detaillink.h"
#include "previewwindow.h"
#include "recordset.h"
#include "reportlibrary.h"
#include "reportrenderer.h"
#include "seams.h"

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
    TFrm_Preview window(prepare(report, amountInWords, parent), r ? r->caption() : report, parent);
    m_show(window);
}

ReportData::FieldNames ReportRunner::fieldNames() const
{
    return ReportData::fromDataModule(m_data).fieldNames();
}

ReportDocument ReportRunner::prepare(const QString &report, bool amountInWords, QWidget *parent)
{
    const Report *r = m_library.find(report);
    ReportTemplate tpl = r ? r->tpl() : ReportTemplate{};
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
