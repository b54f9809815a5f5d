/*
 * Turns a named report from the library into a rendered document and shows it in a preview window,
 * optionally with the current bill's total written out in words. show() builds the document
 * through prepare(), which copies the template, applies any page set-up and the amount in words,
 * builds the data from the data module and runs the renderer. watched() wraps that work with a
 * progress callback. The preview can lay the report out again for a new page set-up and, for
 * operators with the design right, open the designer, whose own preview goes through
 * previewTemplate(). m_show and m_design default to calling exec() on each window.
 */
#include "reportrunner.h"

#include "bills/amountinwords.h"
#include "bills/amountinwordsform.h"
#include "designerwindow.h"
#include "model/currentoperator.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "previewwindow.h"
#include "report.h"
#include "reportlibrary.h"
#include "reportrenderer.h"
#include "widgets/progressbox.h"
#include "widgets/seams.h"

#include <QSqlQuery>

ReportRunner::ReportRunner(TFrm_Data &data, ReportLibrary &library)
    : m_data(data), m_library(library), m_show([](TFrm_Preview &w) { w.exec(); }),
      m_design([](TFrm_Designer &d) { d.exec(); })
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
    // Only with Lines::OfCurrentBill are the detail lines brought in line with the current bill
    // before preparing.
    if (lines == Lines::OfCurrentBill)
        followCurrentBill(m_data);
    const Report *r = m_library.find(report);
    // The caption falls back to the report name when the library has no such report.
    const QString caption = r ? r->caption() : report;
    const auto prepared = [this, report, amountInWords](QWidget *over, const QString &title,
                                                        const ReportPage *page) {
        return watched(over, title, [&](const ReportRenderer::Progress &progress) {
            // A new page set-up does not warn about the amount again.
            return prepare(report, amountInWords, page ? nullptr : over, page, progress);
        });
    };
    const ReportDocument doc = prepared(parent, caption, nullptr);
    // A cancelled preparation only posts a status message, and no window opens.
    if (doc.cancelled) {
        Prompt::status(parent, QStringLiteral("报表准备已取消"));
        return;
    }
    TFrm_Preview window(doc, caption, parent);
    window.setJobName(documentName(report, caption));
    // Relayout and design are offered only for reports found in the library.
    if (r) {
        const auto relayout = [prepared, caption, &window](const ReportPage &page) {
            return prepared(&window, caption, &page);
        };
        window.setRelayout(relayout, r->tpl().page);
        // "设计" opens the designer on this report; the pages follow what was saved.
        if (m_data.op().right(kDesignRight))
            window.setDesign([this, report, relayout, &window] {
                // The report is looked up again when the button is pressed, and the designer edits
                // that library entry, so the page set-up read after it closes is the designed one.
                Report *designed = m_library.find(report);
                if (!designed)
                    return;
                TFrm_Designer designer(*designed, &window);
                designer.setFieldCaptions(fieldCaptions());
                designer.setFieldNames(fieldNames());
                designer.setPreview([this, designed, &designer](const ReportTemplate &tpl) {
                    previewTemplate(&designer, tpl, designed->caption());
                });
                m_design(designer);
                // After the designer closes, relayout is reset with the designed template's page
                // and that page is applied, so the preview follows the current template.
                window.setRelayout(relayout, designed->tpl().page);
                window.applyPageSetUp(designed->tpl().page);
            });
    }
    m_show(window);
}

ReportDocument ReportRunner::watched(
    QWidget *parent, const QString &caption,
    const std::function<ReportDocument(const ReportRenderer::Progress &)> &work) const
{
    // A progress callback set on the runner takes precedence; otherwise a ProgressBox over parent
    // supplies one while the work runs.
    if (m_progress)
        return work(m_progress);
    ProgressBox box(parent, 0, caption, QStringLiteral("正在准备报表..."));
    return work(box.callback());
}

QString ReportRunner::jobName(const QString &caption, bool ofBill) const
{
    RecordSet *bills = m_data.Qry_BILL;
    // Without ofBill, an open bill set or a current row, the caption stands alone; otherwise
    // BillCode follows after a space, e.g. "Bill 1024".
    if (!ofBill || !bills->isOpen() || bills->currentRow() < 0)
        return caption;
    return caption + u' ' + bills->value(QStringLiteral("BillCode")).toString();
}

QString ReportRunner::documentName(const QString &report, const QString &caption) const
{
    // numbered keeps the bare caption when the set is closed, has no current row or the trimmed
    // number is blank.
    const auto numbered = [&caption](RecordSet *set, const char *field) {
        if (!set->isOpen() || set->currentRow() < 0)
            return caption;
        const QString number = set->value(QLatin1String(field)).toString().trimmed();
        return number.isEmpty() ? caption : caption + u' ' + number;
    };
    // Names compare case-insensitively: frx_Bills and frx_dz take BillCode from the bill set,
    // frx_bj takes billcode from Qry_Daily, and any other report keeps its caption.
    if (report.compare(QLatin1String("frx_Bills"), Qt::CaseInsensitive) == 0 ||
        report.compare(QLatin1String("frx_dz"), Qt::CaseInsensitive) == 0)
        return numbered(m_data.Qry_BILL, "BillCode");
    if (report.compare(QLatin1String("frx_bj"), Qt::CaseInsensitive) == 0)
        return numbered(m_data.Qry_Daily, "billcode");
    return caption;
}

QHash<QString, QString> ReportRunner::fieldCaptions() const
{
    QHash<QString, QString> out;
    QSqlQuery q =
        m_data.db().query(QStringLiteral("SELECT Field, Name FROM T_FieldShow ORDER BY ID"));
    while (q.next()) {
        // Fields are keyed in lower case and read in ID order; only the first non-empty name for a
        // field is kept, so later duplicates are ignored.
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
    // The designer's unsaved template is previewed with the amount in words already filled in.
    const ReportTemplate withWords = withAmountInWords(tpl, m_data, &problems);
    const ReportData data = ReportData::fromDataModule(m_data);
    const ReportDocument doc =
        watched(parent, title, [&](const ReportRenderer::Progress &progress) {
            ReportRenderer renderer(withWords, data);
            renderer.setProgress(progress);
            return renderer.run();
        });
    if (doc.cancelled) {
        Prompt::status(parent, QStringLiteral("报表准备已取消"));
        return;
    }
    TFrm_Preview window(doc, title, parent);
    m_show(window);
}

ReportData::FieldNames ReportRunner::fieldNames() const
{
    return ReportData::fromDataModule(m_data).fieldNames();
}

ReportDocument ReportRunner::prepare(const QString &report, bool amountInWords, QWidget *parent,
                                     const ReportPage *page,
                                     const ReportRenderer::Progress &progress)
{
    const Report *r = m_library.find(report);
    // An unknown report renders an empty ReportTemplate.
    ReportTemplate tpl = r ? r->tpl() : ReportTemplate{};
    if (page)
        tpl.page = *page;
    QStringList problems;
    if (amountInWords) {
        tpl = withAmountInWords(tpl, m_data, &problems);
        // Only the out-of-range problem raises a warning here; on relayout parent is null.
        if (problems.contains(QStringLiteral("金额超出范围")))
            Prompt::warn(parent, QStringLiteral("提示"), QStringLiteral("金额超出范围"));
    }
    const ReportData data = ReportData::fromDataModule(m_data);
    ReportRenderer renderer(tpl, data);
    renderer.setProgress(progress);
    ReportDocument doc = renderer.run();
    // The amount-in-words problems are listed ahead of the renderer's own.
    doc.problems = problems + doc.problems;
    return doc;
}

ReportTemplate ReportRunner::withAmountInWords(const ReportTemplate &tpl, TFrm_Data &data,
                                               QStringList *problems)
{
    ReportTemplate out = tpl;
    RecordSet *bills = data.Qry_BILL;
    // No open bill or current row gives empty words with no problem; with a bill, empty words from
    // AmountInWords count as an amount out of range.
    const bool haveBill = bills->isOpen() && bills->currentRow() >= 0;
    const QString words = haveBill ? AmountInWords(bills->value(QStringLiteral("hj")).toDouble(),
                                                   AmountWordsSetting::form(data.ini()))
                                   : QString();
    if (haveBill && words.isEmpty())
        *problems << QStringLiteral("金额超出范围");
    // A template without the kAmountMemo object keeps its text unchanged and the missing name is
    // reported in problems.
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
    // The link is refreshed only when it is inactive or its master value differs from the current
    // BillCode, so detail lines that already match are not queried again.
    if (!data.billDetailLink()->isActive() ||
        data.billDetailLink()->masterValue() != data.Qry_BILL->value(QStringLiteral("BillCode")))
        data.billDetailLink()->refresh();
}
