/*
 * A dialog that shows one chart of a statistics screen at a time, over the search the list last
 * ran, and can print it or save it as PNG or PDF. showChart asks ChartQuery::load for the figures,
 * keeps them in m_data, and picks a line for month charts and bars for the others. redraw then
 * builds a new QChart through ChartBuilder, shows the note when there are no rows, and wires hover
 * signals to tooltips. Printing and saving hand the current figures and style to ChartOutput.
 * m_index keeps the last chart that loaded, so a failed load can put the chooser back.
 */
#include "chartwindow.h"

#include "chartoutput.h"
#include "chartquery.h"

#include "widgets/seams.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
using Style = ChartBuilder::Style;
}

// The screen definition and the search are held by value, so the chart keeps the search it was
// opened with even if the list searches again.
TFrm_Chart::TFrm_Chart(Database &db, const StatisticsDefinition &def, const StatisticsQuery &search,
                       QWidget *parent)
    : QDialog(parent), m_db(db), m_screen(def), m_search(search)
{
    setObjectName(QStringLiteral("TFrm_Chart"));
    setWindowTitle(QString::fromUtf8(def.caption) + QStringLiteral(" - 图表"));
    resize(1000, 680);
    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Lbl_Note"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->hide();
    auto *col = new QVBoxLayout(this);
    col->addWidget(buildBar());
    col->addWidget(m_note);
    col->addWidget(m_view, 1);
    // With no charts, m_index stays -1 and m_data stays empty, so print and save only report that
    // there are no figures.
    if (!m_screen.charts.isEmpty())
        showChart(0);
}

QWidget *TFrm_Chart::buildBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    m_kind = new QComboBox(bar);
    m_kind->setObjectName(QStringLiteral("Combo_Chart"));
    for (const ChartDefinition &c : std::as_const(m_screen.charts))
        m_kind->addItem(QString::fromUtf8(c.title));
    m_shape = new QComboBox(bar);
    m_shape->setObjectName(QStringLiteral("Combo_Shape"));
    m_shape->addItems({QStringLiteral("柱形图"), QStringLiteral("折线图")});
    row->addWidget(new QLabel(QStringLiteral("统计图"), bar));
    row->addWidget(m_kind, 1);
    row->addWidget(new QLabel(QStringLiteral("图形"), bar));
    row->addWidget(m_shape);
    auto button = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    connect(button("Btn_Print", "打印&P"), &QPushButton::clicked, this, &TFrm_Chart::print);
    connect(button("Btn_Png", "保存图片"), &QPushButton::clicked, this, &TFrm_Chart::savePng);
    connect(button("Btn_Pdf", "保存PDF"), &QPushButton::clicked, this, &TFrm_Chart::savePdf);
    connect(button("Btn_Exit", "关闭&Q"), &QPushButton::clicked, this, &QDialog::close);
    // activated fires only on the operator's choice, not on setCurrentIndex, so showChart can set
    // the combo without calling itself again.
    connect(m_kind, &QComboBox::activated, this, [this](int i) { showChart(i); });
    // Item 1 of the shape combo is the line chart and item 0 is bars, matching the order of the
    // items added above.
    connect(m_shape, &QComboBox::activated, this,
            [this](int i) { setStyle(i == 1 ? Style::Line : Style::Bars); });
    return bar;
}

bool TFrm_Chart::showChart(int index)
{
    // An index out of range returns false without a message and leaves the chart shown as it was.
    if (index < 0 || index >= m_screen.charts.size())
        return false;
    ChartData data;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok =
        ChartQuery::load(m_db, m_screen, m_screen.charts[index], m_search, &data, &error);
    // The cursor is restored before any prompt, so the error box does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The chooser goes back to the chart still shown; before any chart has loaded this is -1,
        // which leaves no item selected.
        m_kind->setCurrentIndex(m_index);
        Prompt::error(this, QStringLiteral("错误"), QStringLiteral("统计图查询失败：") + error);
        return false;
    }
    m_index = index;
    m_data = data;
    m_kind->setCurrentIndex(index);
    // Months along a line, other groups as bars, until the operator chooses.
    m_style = data.line ? Style::Line : Style::Bars;
    redraw();
    return true;
}

void TFrm_Chart::setStyle(Style style)
{
    m_style = style;
    redraw();
}

void TFrm_Chart::redraw()
{
    m_shape->setCurrentIndex(m_style == Style::Line ? 1 : 0);
    // The view releases its previous chart without deleting it, so the old pointer is taken first
    // and deleted once the new chart is in place.
    QChart *old = m_view->chart();
    m_view->setChart(ChartBuilder::build(m_data, m_style));
    delete old;
    m_note->setText(m_data.isEmpty() ? QStringLiteral("没有符合查询条件的记录，图表是空的。")
                                     : QString());
    m_note->setVisible(m_data.isEmpty());
    // Clearing this keeps lastToolTip from reporting a value of the chart that was replaced.
    m_toolTip.clear();
    connectHover();
}

QString TFrm_Chart::message() const
{
    return m_note->text();
}

void TFrm_Chart::connectHover()
{
    const QList<QAbstractSeries *> all = m_view->chart()->series();
    for (int s = 0; s < all.size(); ++s) {
        if (auto *line = qobject_cast<QLineSeries *>(all[s])) {
            // A line point's x is its category position, so rounding it gives the category; the
            // series index s is passed as the series.
            connect(line, &QLineSeries::hovered, this, [this, s](const QPointF &at, bool on) {
                if (on)
                    showToolTip(s, qRound(at.x()));
            });
        } else if (auto *bars = qobject_cast<QBarSeries *>(all[s])) {
            // For bars, the set index k stands for the series. For example, hovering the third bar
            // of the second set calls showToolTip(1, 2).
            const QList<QBarSet *> sets = bars->barSets();
            for (int k = 0; k < sets.size(); ++k)
                connect(sets[k], &QBarSet::hovered, this, [this, k](bool on, int index) {
                    if (on)
                        showToolTip(k, index);
                });
        }
    }
}

void TFrm_Chart::showToolTip(int series, int category)
{
    m_toolTip = ChartBuilder::valueText(m_data, series, category);
    QToolTip::showText(QCursor::pos(), m_toolTip, m_view);
}

bool TFrm_Chart::hasFigures()
{
    if (!m_data.isEmpty())
        return true;
    Prompt::info(this, QStringLiteral("提示"), QStringLiteral("图表中没有数据!"));
    return false;
}

void TFrm_Chart::print()
{
    if (!hasFigures())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_data.title);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("ChartPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The lambda captures copies, so each repaint of the preview, such as after a page setup
    // change, renders these same figures.
    const ChartData data = m_data;
    const Style style = m_style;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
            [data, style](QPrinter *p) { ChartOutput::render(p, data, style); });
    dialog.exec();
}

QString TFrm_Chart::askFile(const QString &caption, const QString &filter, const QString &suffix)
{
    // The title is offered as the file name. The suffix is added only when it is missing, ignoring
    // case: "报表" becomes "报表.png", while "报表.PNG" is kept. An empty name means the dialog was
    // cancelled.
    QString name = Seams::current().saveFileName(this, caption, m_data.title, filter).trimmed();
    if (!name.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    return name;
}

bool TFrm_Chart::savePng()
{
    if (!hasFigures())
        return false;
    const QString name = askFile(QStringLiteral("保存图片"), QStringLiteral("PNG图片(*.png)"),
                                 QStringLiteral(".png"));
    QString error;
    // A cancelled dialog returns false without a message.
    if (name.isEmpty())
        return false;
    if (!ChartOutput::writePng(name, m_data, m_style, &error)) {
        Prompt::error(this, QStringLiteral("失败"),
                      QStringLiteral("文件%1无法写入：%2").arg(name, error));
        return false;
    }
    Prompt::status(this, QStringLiteral("已导出到 ") + name);
    return true;
}

bool TFrm_Chart::savePdf()
{
    if (!hasFigures())
        return false;
    const QString name = askFile(QStringLiteral("保存PDF"), QStringLiteral("PDF文件(*.pdf)"),
                                 QStringLiteral(".pdf"));
    QString error;
    // As for PNG, a cancelled dialog writes nothing and shows no message.
    if (name.isEmpty())
        return false;
    if (!ChartOutput::writePdf(name, m_data, m_style, &error)) {
        Prompt::error(this, QStringLiteral("失败"),
                      QStringLiteral("文件%1无法写入：%2").arg(name, error));
        return false;
    }
    Prompt::status(this, QStringLiteral("已导出到 ") + name);
    return true;
}
