/*
 * Shows a prepared ReportDocument page by page as images drawn by PagePainter, with an outline of
 * its groups, text search, printing and exports. m_doc always holds at least one page, because the
 * constructor, setDocument and applyPageSetUp each add a blank one when it is empty, so m_page
 * stays a valid index. Navigation, zoom and search change m_page, m_zoom or the found (page, item)
 * pair and then call showPage, which redraws the image, the search marker and the page label. Page
 * set-up and design work only through callbacks the caller supplies, and openPrepared clears both.
 */
#include "previewwindow.h"

#include "model/apphome.h"
#include "pagepainter.h"
#include "printsetup.h"
#include "sheetexport.h"
#include "widgets/progressbox.h"
#include "widgets/seams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Screen dots per inch at 100% zoom; showPage scales it by m_zoom, so 150% renders at 144 dpi.
constexpr double kScreenDpi = 96;
// The steps offered in the zoom box; setZoom itself accepts 10 to 400, and a value not listed here
// leaves the box's selection where it was.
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
    // The toolbar must exist before showPage runs at the end of the constructor, since showPage
    // writes to m_pageLabel, which buildToolBar creates.
    layout->addWidget(buildToolBar());
    // The outline beside the pages: the report's groups, each leading to its page.
    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("Tree_Outline"));
    m_outline->setHeaderLabel(QStringLiteral("目录"));
    m_outline->setMaximumWidth(220);
    // The clicked row's index equals the entry's index in m_doc.outline because showOutline adds
    // exactly one top-level item per entry, in order.
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        showOutlineEntry(m_outline->indexOfTopLevelItem(item));
    });
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_outline);
    middle->addWidget(m_scroll, 1);
    layout->addLayout(middle, 1);
    // What the report could not fill in, so a wrong template is seen before it is printed.
    if (!m_doc.problems.isEmpty()) {
        auto *problems = new QLabel(m_doc.problems.join(QStringLiteral("；")), this);
        problems->setObjectName(QStringLiteral("ProblemLabel"));
        problems->setStyleSheet(QStringLiteral("color: red"));
        problems->setWordWrap(true);
        layout->addWidget(problems);
    }
    resize(1000, 760);
    showOutline();
    showPage();
}

void TFrm_Preview::showOutline()
{
    // Rebuilt from scratch each time so rows stay aligned with m_doc.outline; an entry with empty
    // text still gets a row, with a placeholder caption, to keep that alignment.
    m_outline->clear();
    for (const ReportDocument::OutlineEntry &e : std::as_const(m_doc.outline))
        new QTreeWidgetItem(m_outline, {e.text.isEmpty() ? QStringLiteral("（空）") : e.text});
    m_outline->setVisible(!m_doc.outline.isEmpty());
}

void TFrm_Preview::showOutlineEntry(int index)
{
    // An index outside the outline, such as -1 for an item that is not top level, is ignored;
    // setPage clamps the entry's page.
    if (index >= 0 && index < m_doc.outline.size())
        setPage(m_doc.outline[index].page);
}

void TFrm_Preview::setDocument(ReportDocument doc)
{
    m_doc = std::move(doc);
    // Same blank-page rule as the constructor, so setPage's clamp range and showPage's index stay
    // valid.
    if (m_doc.pages.isEmpty())
        m_doc.pages << PlacedPage{QSizeF(210, 297), {}};
    // The old search hit points into the old pages, so it is dropped and the view returns to the
    // first page.
    m_foundPage = m_foundItem = -1;
    m_page = 0;
    showOutline();
    showPage();
}

bool TFrm_Preview::savePrepared()
{
    const QString path =
        askFile(QStringLiteral("保存报表"), QStringLiteral("K7 报表 (*.k7p)"), u".k7p"_qs);
    if (path.isEmpty())
        return false;
    QString error;
    if (!m_doc.save(path, &error)) {
        Prompt::error(
            this, QStringLiteral("错误"),
            QStringLiteral("报表未保存：%1\n%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    Prompt::status(this, QStringLiteral("已保存到 ") + QDir::toNativeSeparators(path));
    return true;
}

bool TFrm_Preview::openPrepared()
{
    const QString path = Seams::current().openFileName(
        this, QStringLiteral("打开报表"), AppHome::exportDir(), QStringLiteral("K7 报表 (*.k7p)"));
    if (path.isEmpty())
        return false;
    ReportDocument doc;
    QString error;
    if (!ReportDocument::load(path, &doc, &error)) {
        Prompt::error(this, QStringLiteral("错误"),
                      QStringLiteral("无法打开 %1：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Pages from a file have no data behind them to lay out again or design.
    m_relayout = {};
    m_design = {};
    m_designButton->setEnabled(false);
    m_title = QFileInfo(path).completeBaseName();
    // The file's base name becomes the title and, with the job name cleared, also the name
    // proposed for exports and print jobs.
    m_jobName.clear();
    setWindowTitle(QStringLiteral("打印预览 - ") + m_title);
    setDocument(std::move(doc));
    return true;
}

void TFrm_Preview::setDesign(std::function<void()> design)
{
    m_design = std::move(design);
    // The button follows whether a callback was given, so passing an empty function disables it.
    m_designButton->setEnabled(bool(m_design));
}

void TFrm_Preview::design()
{
    if (m_design)
        m_design();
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
    button("Btn_DirectPrint", "直接打印", [this] { printDirect(); });
    button("Btn_Pdf", "导出PDF", [this] { exportPdf(); });
    button("Btn_Html", "导出HTML", [this] { exportHtml(); });
    button("Btn_Image", "导出图片", [this] { exportImage(); });
    button("Btn_Xlsx", "导出Excel", [this] { exportXlsx(); });
    button("Btn_PageSetUp", "页面设置", [this] { pageSetUpDialog(); });
    button("Btn_SavePrepared", "保存报表", [this] { savePrepared(); });
    button("Btn_OpenPrepared", "打开报表", [this] { openPrepared(); });
    button("Btn_Design", "设计", [this] { design(); });
    // The helper returns nothing, so the design button is looked up again by its object name,
    // which must stay unique within the bar.
    m_designButton = bar->findChild<QToolButton *>(QStringLiteral("Btn_Design"));
    m_designButton->setEnabled(false);
    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("Edit_Find"));
    m_find->setPlaceholderText(QStringLiteral("查找"));
    m_find->setMaximumWidth(140);
    // Enter searches forward like the next button; both read the field's current text at the
    // moment they fire.
    connect(m_find, &QLineEdit::returnPressed, this, [this] { find(m_find->text(), true); });
    row->addWidget(m_find);
    button("Btn_FindPrev", "上一个", [this] { find(m_find->text(), false); });
    button("Btn_FindNext", "下一个", [this] { find(m_find->text(), true); });
    button("Btn_First", "首页", [this] { setPage(0); });
    // Prior and next may ask for a page out of range; setPage clamps it, so on the first or last
    // page nothing changes.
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
    // Selected before the signal is connected, so it does not call setZoom; 100 matches m_zoom's
    // initial value.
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
    // std::clamp needs pageCount() - 1 to be at least 0, which holds because m_doc is never left
    // without pages. Example: on page 3 of 3, the next button asks for index 3, gets 2, equal to
    // m_page, and nothing is redrawn.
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
    // m_zoom is stored before the box is moved, so the currentIndexChanged this triggers calls
    // setZoom with the same value and returns at once.
    m_zoom = clamped;
    const int i = m_zoomBox->findData(m_zoom);
    if (i >= 0)
        m_zoomBox->setCurrentIndex(i);
    showPage();
}

void TFrm_Preview::showPage()
{
    const double dpi = kScreenDpi * m_zoom / 100.0;
    QImage img = PagePainter::image(m_doc.pages[m_page], dpi);
    if (m_foundPage == m_page) {
        // The found text under a yellow marker.
        QPainter marker(&img);
        // Item rectangles are in millimetres and k turns them into image dots: at 96 dpi a text
        // 25.4 mm wide becomes a marker 96 dots wide. The marker is drawn only when the hit is on
        // the page shown.
        const double k = dpi / 25.4;
        const QRectF r = found();
        marker.fillRect(QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k),
                        QColor(255, 230, 0, 110));
    }
    m_view->setPixmap(QPixmap::fromImage(img));
    // The label takes the image's size so the scroll area can scroll across the whole page.
    m_view->resize(img.size());
    m_pageLabel->setText(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_page + 1).arg(pageCount()));
}

QString TFrm_Preview::proposedFile(const QString &suffix) const
{
    // The job's name holds the bill's or quotation's number; characters a file name cannot
    // hold become "_".
    QString name = jobName().trimmed();
    // Static so it is compiled once; it covers the path separators, the characters reserved in
    // Windows file names and the control characters.
    static const QRegularExpression unfit(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    name.replace(unfit, QStringLiteral("_"));
    // Example: the job name " X/1 " is trimmed and becomes "X_1" plus the suffix, inside the
    // export folder.
    return QDir(AppHome::exportDir()).filePath(name + suffix);
}

QString TFrm_Preview::askFile(const QString &caption, const QString &filter, const QString &suffix)
{
    return Seams::current().saveFileName(this, caption, proposedFile(suffix), filter);
}

bool TFrm_Preview::exportPdf()
{
    const QString path =
        askFile(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), u".pdf"_qs);
    QString error;
    if (path.isEmpty())
        return false;
    // One progress step per page; when the box's callback says stop, writePdf fails with
    // kExportCancelled, which is not reported as an error.
    ProgressBox box(this, pageCount(), QStringLiteral("导出PDF"));
    if (!PagePainter::writePdf(m_doc, path, &error, box.callback())) {
        if (error != kExportCancelled)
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
    ProgressBox box(this, pageCount(), QStringLiteral("导出图片"));
    // Images are written at a fixed 150 dpi, independent of the preview's zoom.
    if (!PagePainter::writeImages(m_doc, path, 150, &error, box.callback())) {
        if (error != kExportCancelled)
            Prompt::error(this, QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

bool TFrm_Preview::exportXlsx()
{
    const QString path =
        askFile(QStringLiteral("导出Excel"), QStringLiteral("Excel 文件 (*.xlsx)"), u".xlsx"_qs);
    QString error;
    if (path.isEmpty())
        return false;
    if (!SheetExport::writeXlsx(m_doc, path, &error)) {
        Prompt::error(this, QStringLiteral("错误"), error);
        return false;
    }
    return true;
}

QRectF TFrm_Preview::found() const
{
    if (m_foundPage < 0 || m_foundPage >= pageCount())
        return {};
    // value() gives a default item for an index out of range, so a stale item index yields that
    // item's default rectangle instead of reading past the list.
    return m_doc.pages[m_foundPage].items.value(m_foundItem).rect;
}

bool TFrm_Preview::find(const QString &text, bool forward)
{
    // Surrounding whitespace is ignored; a blank query neither moves nor clears the current hit.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    // Every text in reading order, as (page, item).
    QList<QPair<int, int>> all;
    // Only text items are searched, and the list is rebuilt on each call so it always follows the
    // current document.
    for (int p = 0; p < pageCount(); ++p)
        for (int i = 0; i < m_doc.pages[p].items.size(); ++i)
            if (m_doc.pages[p].items[i].kind == PlacedItem::Kind::Text)
                all.append({p, i});
    // The last hit's position in that list is where the search continues from.
    int at = int(all.indexOf(qMakePair(m_foundPage, m_foundItem)));
    if (at < 0) // nothing found yet: from the page on show
        at = forward ? int(std::find_if(all.begin(), all.end(),
                                        [this](const auto &e) { return e.first >= m_page; }) -
                           all.begin()) -
                           1
                     : int(all.size());
    const int n = int(all.size());
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps k in 0..n-1 for negative values: stepping back from 0 with n = 4
        // gives 3. Each text is tried once, the previous hit last; with no texts the loop never
        // runs, so there is no division by zero.
        const int k = ((forward ? at + step : at - step) % n + n) % n;
        const auto [p, i] = all[k];
        if (m_doc.pages[p].items[i].text.contains(wanted, Qt::CaseInsensitive)) {
            m_foundPage = p;
            m_foundItem = i;
            // m_page is set directly rather than through setPage, because showPage must redraw the
            // marker even when the hit is on the page already shown.
            m_page = p;
            showPage();
            return true;
        }
    }
    // A failed search clears the marker before the message appears.
    m_foundPage = m_foundItem = -1;
    showPage();
    Prompt::info(this, QStringLiteral("查找"), QStringLiteral("未找到“%1”").arg(wanted));
    return false;
}

void TFrm_Preview::setRelayout(Relayout relayout, const ReportPage &page)
{
    m_relayout = std::move(relayout);
    // The page kept here fills the page set-up dialog and is replaced only when a new layout is
    // accepted.
    m_pageSetUp = page;
}

void TFrm_Preview::applyPageSetUp(const ReportPage &page)
{
    if (!m_relayout)
        return;
    // A result flagged cancelled leaves m_doc and m_pageSetUp untouched.
    ReportDocument doc = m_relayout(page);
    if (doc.cancelled)
        return; // the pages shown stay as they were
    m_pageSetUp = page;
    m_doc = std::move(doc);
    // An empty result becomes one blank page of the new size, and the view returns to the first
    // page with no search hit.
    if (m_doc.pages.isEmpty())
        m_doc.pages << PlacedPage{page.size(), {}};
    m_foundPage = m_foundItem = -1;
    m_page = 0;
    showPage();
}

void TFrm_Preview::pageSetUpDialog()
{
    if (!m_relayout) {
        Prompt::info(this, QStringLiteral("页面设置"), QStringLiteral("此报表不能重新排版"));
        return;
    }
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new QFormLayout(&d);
    // Every field takes millimetres from 0 to 1000 with one decimal.
    auto mm = [&d](double v) {
        auto *box = new QDoubleSpinBox(&d);
        box->setRange(0, 1000);
        box->setDecimals(1);
        box->setValue(v);
        return box;
    };
    const ReportPage p = m_pageSetUp;
    QDoubleSpinBox *width = mm(p.width), *height = mm(p.height);
    QDoubleSpinBox *margins[] = {mm(p.left), mm(p.top), mm(p.right), mm(p.bottom)};
    auto *landscape = new QCheckBox(QStringLiteral("横向"), &d);
    landscape->setChecked(p.landscape);
    form->addRow(QStringLiteral("纸宽(mm)"), width);
    form->addRow(QStringLiteral("纸高(mm)"), height);
    form->addRow(landscape);
    const char16_t *captions[] = {u"左边距", u"上边距", u"右边距", u"下边距"};
    for (int i = 0; i < 4; ++i)
        form->addRow(QString::fromUtf16(captions[i]), margins[i]);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (d.exec() != QDialog::Accepted)
        return;
    // Starting from the old set-up keeps any field the dialog does not show.
    ReportPage page = p;
    page.width = width->value();
    page.height = height->value();
    page.landscape = landscape->isChecked();
    page.left = margins[0]->value();
    page.top = margins[1]->value();
    page.right = margins[2]->value();
    page.bottom = margins[3]->value();
    const QSizeF size = page.size();
    // At least 10 mm must remain between opposite margins on the sheet as page.size() gives it.
    // Example: width 210 with margins 100 and 105 leaves 5 mm, so the set-up is refused and the
    // old layout stays.
    if (page.width <= 0 || page.height <= 0 || size.width() - page.left - page.right < 10 ||
        size.height() - page.top - page.bottom < 10) {
        Prompt::warn(this, QStringLiteral("页面设置"),
                     QStringLiteral("页边距太大，纸上没有可打印的地方"));
        return;
    }
    applyPageSetUp(page);
}

void TFrm_Preview::print()
{
    // PrintSetup gives the printer the report's paper, no margins and no page range before the
    // dialog opens; the dialog then offers pages 1 to pageCount().
    QPrinter printer(QPrinter::HighResolution);
    PrintSetup::prepare(printer, m_doc, jobName());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printWatched(printer, printer.printerName());
}

bool TFrm_Preview::printWatched(QPrinter &printer, const QString &printerName)
{
    bool cancelled = false;
    bool printed = false;
    {
        ProgressBox box(this, pageCount(), QStringLiteral("打印"),
                        QStringLiteral("正在送往打印机..."));
        const auto heard = box.callback();
        // The wrapper records whether the box said stop, because printTo returns false both when
        // cancelled and when printing fails.
        printed = printTo(printer, [&](int pages) {
            cancelled = !heard(pages);
            return !cancelled;
        });
    }
    if (cancelled) {
        Prompt::status(this, QStringLiteral("打印已取消"));
        return false;
    }
    if (!printed)
        Prompt::error(this, QStringLiteral("错误"), QStringLiteral("无法打印到 ") + printerName);
    return printed;
}

bool TFrm_Preview::printDirect()
{
    // No dialog follows, so the printer keeps the empty range prepare sets and every page is
    // printed.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        Prompt::warn(this, QStringLiteral("提示"), QStringLiteral("没有默认打印机"));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    PrintSetup::prepare(printer, m_doc, jobName());
    return printWatched(printer, info.printerName());
}

bool TFrm_Preview::printTo(QPrinter &printer, const PagePainter::Progress &progress) const
{
    const int fromPage = printer.fromPage();
    const int toPage = printer.toPage();
    // Full-page mode puts the painter's origin at the corner of the sheet, where PagePainter
    // places the page's top-left.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The printer's range is 1-based, with 0 meaning none; both ends become 0-based indexes.
    // Example: pages 2 to 5 of a three-page report give from 1 and to 2; no range gives 0 to
    // pageCount() - 1.
    const int from = fromPage > 0 ? fromPage - 1 : 0;
    const int to = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    // Printer dots per millimetre; at 600 dpi this is about 23.6.
    const double k = printer.resolution() / 25.4;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        PagePainter::paint(m_doc.pages[i], painter, k);
        // Progress is told how many pages of this job have been painted, counting from 1.
        if (progress && !progress(i - from + 1)) {
            // Nothing of a stopped job reaches the printer.
            printer.abort();
            painter.end();
            return false;
        }
    }
    return painter.end();
}
