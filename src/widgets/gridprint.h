#pragma once

#include "progressbox.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>

class DataGrid;
class PdfTextLayer;
class QPagedPaintDevice;
class QWidget;
class RecordSet;

// Printing a grid: the shown columns sized to their contents within the page width (codes,
// figures and dates never broken, other texts wrapped), each row as tall as its text,
// a "合计" row with the grid's footer sums after the last row, the title on top, date and
// time at the bottom left and "第N页 共M页" at the bottom right.
namespace GridPrint {

// Where each page starts, as row indexes, for rows of the given heights in a body of the
// given height. A row taller than the body gets a page of its own; no rows is one page.
QList<int> pageStarts(const QList<qreal> &rowHeights, qreal bodyHeight);

// How many steps render() reports through its progress: each row measured, then each row
// painted.
int progressSteps(RecordSet *set);

// Paints every page on the device (a printer or a PDF writer); the number of pages. For a
// PDF, `layer` notes the texts so the file's text layer can be mended (PdfTextLayer).
// `progress` hears the steps done now and then; false stops, and render() gives 0.
int render(QPagedPaintDevice *device, RecordSet *set, DataGrid *grid, const QString &title,
           PdfTextLayer *layer = nullptr, const std::function<bool(int)> &progress = {});

// Landscape when the grid's shown columns are wider than a portrait page.
QPageLayout::Orientation orientationFor(DataGrid *grid);

// Writes a PDF; false with the reason in *error ("导出已取消" when `progress` said stop;
// nothing is written then). On landscape paper when asked, else as orientationFor says.
bool writePdf(const QString &path, RecordSet *set, DataGrid *grid, const QString &title,
              QString *error, const std::function<bool(int)> &progress = {},
              bool landscape = false);

inline constexpr auto kFontFamily = u"Noto Sans CJK SC";

} // namespace GridPrint

// The print preview of a grid, with print and "导出PDF" in its tool bar; on landscape paper
// when asked, else when the grid is wider than a portrait page.
void PrintPreviewGrid(DataGrid *grid, const QString &title, QWidget *parent = nullptr,
                      bool landscape = false);
