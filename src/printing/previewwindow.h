#pragma once

#include "reportdocument.h"

#include <QDialog>

class QComboBox;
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
    QLabel *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};
