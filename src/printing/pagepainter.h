#pragma once

#include "widgets/progressbox.h"

#include "reportdocument.h"

#include <QImage>
#include <QString>

#include <functional>

class PdfTextLayer;
class QPainter;

// Paints prepared pages on any painter (printer, PDF, image) and writes the export files.
namespace PagePainter {

// Paints `page` with its top-left corner at the painter's origin, `dotsPerMm` device dots
// to the millimetre. Fonts take their point sizes from the device's resolution. Texts are
// noted in `layer` when given (PDF output).
void paint(const PlacedPage &page, QPainter &painter, double dotsPerMm,
           PdfTextLayer *layer = nullptr);
// The page as an image at `dpi` dots per inch on white.
QImage image(const PlacedPage &page, double dpi);

// `progress` hears the pages written so far; false stops the export, which then leaves no
// file and gives false with kExportCancelled.
using Progress = std::function<bool(int)>;

// False, with the reason, when the file cannot be written. The text layer extracts as the
// texts drawn (see PdfTextLayer); fonts are embedded.
bool writePdf(const ReportDocument &doc, const QString &path, QString *error = nullptr,
              const Progress &progress = {});
// One image per page: the path itself for one page, "name_2.png" and so on for the others.
bool writeImages(const ReportDocument &doc, const QString &path, double dpi,
                 QString *error = nullptr, const Progress &progress = {});
// A web page with the pages' texts and lines placed in millimetres.
bool writeHtml(const ReportDocument &doc, const QString &path, QString *error = nullptr);

} // namespace PagePainter
