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
    // "打印": the print dialog, then the printer it names.
    void print();
    void printTo(QPrinter &printer) const;

private:
    QWidget *buildToolBar();
    void showPage();
    QString askFile(const QString &caption, const QString &filter, const QString &suffix);

    ReportDocument m_doc;
    QString m_title;
    int m_page = 0;
    int m_zoom = 100;
    QLabel *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
};
