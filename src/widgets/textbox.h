#pragma once

#include <QString>

class PdfTextLayer;
class QFont;
class QPainter;
class QRectF;

// Draws a text in a rectangle the way QPainter::drawText does (alignment, word wrap, line
// breaks), but one glyph cluster at a time, so that a PDF text layer can learn which
// characters each glyph stands for.
namespace TextBox {

// `flags`: Qt::Alignment with Qt::TextWordWrap or Qt::TextWrapAnywhere. The height the
// lines take.
double draw(QPainter &painter, const QRectF &rect, int flags, const QString &text,
            const QFont &font, PdfTextLayer *layer = nullptr);

} // namespace TextBox
