#pragma once

#include "reportdata.h"
#include "reportdocument.h"
#include "reportrenderer.h"
#include "reporttemplate.h"
#include "widgets/reportprinter.h"

#include <functional>

class Report;
class ReportLibrary;
class TFrm_Data;
class TFrm_Designer;
class TFrm_Preview;

// The program's report printer: prepares a report anew over the data module's sets and
// shows it in the preview window.
class ReportRunner : public ReportPrinter
{
public:
    using ShowPreview = std::function<void(TFrm_Preview &)>;
    using ShowDesigner = std::function<void(TFrm_Designer &)>;
    // The right that opens the designer ("报表设置").
    static constexpr int kDesignRight = 40;

    static inline const QString kAmountMemo = QStringLiteral("Memo_BigMoney");

    ReportRunner(TFrm_Data &data, ReportLibrary &library);

    // Tests look at the window instead of waiting for a person to close it.
    void setShowPreview(ShowPreview show) { m_show = std::move(show); }
    void setShowDesigner(ShowDesigner show) { m_design = std::move(show); }
    // Tests answer the preparation's progress (pages done; false is 取消) instead of the bar
    // with 取消 the reports shown get.
    void setProgress(ReportRenderer::Progress progress) { m_progress = std::move(progress); }

    void preview(QWidget *parent, const QString &report, Lines lines) override;
    void previewWithAmountInWords(QWidget *parent, const QString &report, Lines lines) override;

    // The print job's name: the report's caption, with the bill number for bills.
    QString jobName(const QString &caption, bool ofBill) const;
    // The name a shown report prints and exports under: the caption with the current bill's
    // number for the statement and the payment request, the current quotation's for the
    // quotation.
    QString documentName(const QString &report, const QString &caption) const;

    // Field name (lower case) to its caption in T_FieldShow, for the designer's field list.
    QHash<QString, QString> fieldCaptions() const;
    // A template as designed, laid out over the current rows and shown, not saved.
    void previewTemplate(QWidget *parent, const ReportTemplate &tpl, const QString &title);

    // The data sets' field names, for the designer's field list.
    ReportData::FieldNames fieldNames() const;

    // The report laid out over the current rows; `amountInWords` fills Memo_BigMoney first.
    // `page` lays it out on another page than its template's (the preview's page set-up).
    // `progress` as in ReportRenderer: a cancelled preparation gives no pages.
    ReportDocument prepare(const QString &report, bool amountInWords, QWidget *parent = nullptr,
                           const ReportPage *page = nullptr,
                           const ReportRenderer::Progress &progress = {});

    // The current bill's total in words written into a copy of the template. A template
    // without the memo prints as it is and says so among the document's problems.
    static ReportTemplate withAmountInWords(const ReportTemplate &tpl, TFrm_Data &data,
                                            QStringList *problems);
    // Reads the stored cargo lines of the current bill unless lines are being edited.
    static void followCurrentBill(TFrm_Data &data);

private:
    void show(QWidget *parent, const QString &report, bool amountInWords, Lines lines);
    // `work` with a bar with 取消 over `parent` (or the tests' progress).
    ReportDocument
    watched(QWidget *parent, const QString &caption,
            const std::function<ReportDocument(const ReportRenderer::Progress &)> &work) const;

    TFrm_Data &m_data;
    ReportLibrary &m_library;
    ShowPreview m_show;
    ShowDesigner m_design;
    ReportRenderer::Progress m_progress;
};
