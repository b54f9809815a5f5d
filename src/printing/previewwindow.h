#pragma once

#include "reportdocument.h"
#include "reporttemplate.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QLabel;
class QPrinter;
class QScrollArea;

// "打印预览": the pages of a prepared report with zoom, page navigation, printing and export
// to PDF, HTML and images.
class TFrm_Preview : public QDialog
{
    Q_OBJECT
public:
    TFrm_Preview(ReportDocument doc, const QString &title, QWidget *parent = nullptr);

    int page() const { return m_page; }
    int pageCount() const { return int(m_doc.pages.size()); }
    void setPage(int page);
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    const ReportDocument &document() const { return m_doc; }

    // Each asks for the file name through the seams; false when nothing was written.
    bool exportPdf();
    bool exportHtml();
    bool exportImage();
    bool exportXlsx();

    // "查找": the next (or previous) text holding `text` after the one found last, across
    // pages and round again; it is shown highlighted. False, after saying so, when none does.
    bool find(const QString &text, bool forward = true);
    // The found text's place on its page (mm); empty when nothing is found.
    QRectF found() const;

    // "页面设置": lays the report out again on another page; given by the one that prepared it.
    using Relayout = std::function<ReportDocument(const ReportPage &)>;
    void setRelayout(Relayout relayout, const ReportPage &page);
    bool canSetUpPage() const { return bool(m_relayout); }
    const ReportPage &pageSetUp() const { return m_pageSetUp; }
    void applyPageSetUp(const ReportPage &page);
    void pageSetUpDialog();
    // The print job's name (the title unless set: bills add their number).
    void setJobName(const QString &name) { m_jobName = name; }
    QString jobName() const { return m_jobName.isEmpty() ? m_title : m_jobName; }
    // "打印": the print dialog, set to the report's paper, then the printer it names.
    void print();
    // "直接打印": the default printer without a dialog; false, after saying why, when there
    // is none or it cannot print.
    bool printDirect();
    // The pages of the printer's range on the paper it is set to (PrintSetup::prepare).
    bool printTo(QPrinter &printer) const;

private:
    QWidget *buildToolBar();
    void showPage();
    QString askFile(const QString &caption, const QString &filter, const QString &suffix);

    ReportDocument m_doc;
    QString m_title;
    QString m_jobName;
    int m_page = 0;
    int m_zoom = 100;
    int m_foundPage = -1;
    int m_foundItem = -1;
    QLineEdit *m_find = nullptr;
    Relayout m_relayout;
    ReportPage m_pageSetUp;
    QLabel *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};
