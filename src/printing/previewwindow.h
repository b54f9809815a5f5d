#pragma once

#include "pagepainter.h"
#include "reportdocument.h"
#include "reporttemplate.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;
class QTreeWidget;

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

    // The file the exports propose in the Export folder: the job's name ("请款单 KH…") and
    // the suffix.
    QString proposedFile(const QString &suffix) const;
    // Each asks for the file name through the seams; false when nothing was written.
    bool exportPdf();
    bool exportHtml();
    bool exportImage();
    bool exportXlsx();

    // "保存报表"/"打开报表": the prepared pages in a file of their own and back, exactly as
    // prepared (an opened report has no data behind it: no page set-up, no design).
    bool savePrepared();
    bool openPrepared();
    // Shows another prepared report in this window, from its first page.
    void setDocument(ReportDocument doc);
    // "设计": opens the designer on this report; given by the one that prepared it, when the
    // operator may design reports.
    void setDesign(std::function<void()> design);
    bool canDesign() const { return bool(m_design); }
    void design();
    // Shows the page of an outline entry (the report's groups with their pages).
    void showOutlineEntry(int index);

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
    // `progress` hears the pages sent; false aborts the job and gives false.
    bool printTo(QPrinter &printer, const PagePainter::Progress &progress = {}) const;

private:
    QWidget *buildToolBar();
    // printTo under a bar with 取消; says what went wrong.
    bool printWatched(QPrinter &printer, const QString &printerName);
    void showPage();
    void showOutline();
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
    std::function<void()> m_design;
    QToolButton *m_designButton = nullptr;
    QTreeWidget *m_outline = nullptr;
    ReportPage m_pageSetUp;
    QLabel *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};
