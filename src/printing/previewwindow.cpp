#include "previewwindow.h"

#include "apphome.h"
#include "pagepainter.h"
#include "seams.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kScreenDpi = 96;
const int kZooms[] = {50, 75, 100, 150, 200};

} // namespace

TFrm_Preview::TFrm_Preview(ReportDocument doc, const QString &title, QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc)), m_title(title)
{
    setObjectName(QStringLiteral("TFrm_Preview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    // An empty report still shows one empty page.
    if (m_doc.pages.isEmpty())
        m_doc.pages << PlacedPage{QSizeF(210, 297), {}};
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("PageView"));
    m_scroll->setWidget(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildToolBar());
    layout->addWidget(m_scroll, 1);
    // What the report could not fill in, so a wrong template is seen before it is printed.
    if (!m_doc.problems.isEmpty()) {
        auto *problems = new QLabel(m_doc.problems.join(QStringLiteral("；")), this);
        problems->setObjectName(QStringLiteral("ProblemLabel"));
        problems->setStyleSheet(QStringLiteral("color: red"));
        problems->setWordWrap(true);
        layout->addWidget(problems);
    }
    resize(1000, 760);
    showPage();
}

QWidget *TFrm_Preview::buildToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const char *name, const char *caption, auto slot) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, this, slot);
        row->addWidget(b);
    };
    button("Btn_Print", "打印", [this] { print(); });
    button("Btn_Pdf", "导出PDF", [this] { exportPdf(); });
    button("Btn_Html", "导出HTML", [this] { exportHtml(); });
    button("Btn_Image", "导出图片", [this] { exportImage(); });
    button("Btn_First", "首页", [this] { setPage(0); });
    button("Btn_Prior", "上一页", [this] { setPage(m_page - 1); });
    button("Btn_Next", "下一页", [this] { setPage(m_page + 1); });
    button("Btn_Last", "末页", [this] { setPage(pageCount() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    row->addWidget(m_pageLabel);
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    for (int z : kZooms)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(100));
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toInt()); });
    row->addWidget(m_zoomBox);
    button("Btn_Close", "关闭", [this] { reject(); });
    row->addStretch();
    return bar;
}

void TFrm_Preview::setPage(int page)
{
    const int clamped = std::clamp(page, 0, pageCount() - 1);
    if (clamped == m_page)
        return;
    m_page = clamped;
    showPage();
}

void TFrm_Preview::setZoom(int percent)
{
    const int clamped = std::clamp(percent, 10, 400);
    if (clamped == m_zoom)
        return;
    m_zoom = clamped;
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    showPage();
}

void TFrm_Preview::showPage()
{
    const QImage img = PagePainter::image(m_doc.pages[m_page], kScreenDpi * m_zoom / 100.0);
    m_view->setPixmap(QPixmap::fromImage(img));
    m_view->resize(img.size());
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(pageCount()));
}

QString TFrm_Preview::askFile(const QString &caption, const QString &filter, const QString &suffix)
{
    const QString proposed = QDir(AppHome::exportDir()).filePath(m_title + suffix);
    return Seams::current().saveFileName(this, caption, proposed, filter);
}

bool TFrm_Preview::exportPdf()
{
    const QString path =
        askFile(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), u".pdf"_qs);
    QString error;
    if (path.isEmpty())
        return false;
    if (!PagePainter::writePdf(m_doc, path, &error)) {
        Prompt::error(this, QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

bool TFrm_Preview::exportHtml()
{
    const QString path =
        askFile(QStringLiteral("导出HTML"), QStringLiteral("网页文件 (*.html *.htm)"), u".html"_qs);
    QString error;
    if (path.isEmpty())
        return false;
    if (!PagePainter::writeHtml(m_doc, path, &error)) {
        Prompt::error(this, QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

bool TFrm_Preview::exportImage()
{
    const QString path =
        askFile(QStringLiteral("导出图片"), QStringLiteral("图片文件 (*.png *.jpg)"), u".png"_qs);
    QString error;
    if (path.isEmpty())
        return false;
    if (!PagePainter::writeImages(m_doc, path, 150, &error)) {
        Prompt::error(this, QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

void TFrm_Preview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

void TFrm_Preview::printTo(QPrinter &printer) const
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(m_doc.pages.first().size, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? printer.toPage() - 1 : pageCount() - 1;
    const double k = printer.resolution() / 25.4;
    for (int i = from; i <= to && i < pageCount(); ++i) {
        if (i > from)
            printer.newPage();
        PagePainter::paint(m_doc.pages[i], painter, k);
    }
    painter.end();
}
