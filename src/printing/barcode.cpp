/*
 * Encodes text with zint and returns the dark modules as rectangles scaled into a box in
 * millimetres. A zint symbol is created and set to QR, EAN or Code 128 from the report's type,
 * with UTF-8 input and no human-readable text. It is encoded into its vector form, and each of its
 * rectangles is mapped into the box. The unique_ptr deleter frees the symbol on every return.
 */
#include "barcode.h"

#include <zint.h>

#include <memory>

namespace Barcode {

bool bars(ReportObject::Barcode type, const QString &data, const QRectF &box, QList<QRectF> *out,
          QString *error)
{
    out->clear();
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(),
                                                                       ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("条码库无法使用");
        return false;
    }
    const bool qr = type == ReportObject::Barcode::QrCode;
    symbol->symbology = qr                                     ? BARCODE_QRCODE
                        : type == ReportObject::Barcode::Ean13 ? BARCODE_EANX
                                                               : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()),
        0);
    // A code at or above ZINT_ERROR fails, while warnings below it still draw. An empty vector
    // fails too, because the scales below divide by its size.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 ||
        symbol->vector->height <= 0) {
        if (error)
            *error = QStringLiteral("条码无法生成：") + QString::fromUtf8(symbol->errtxt);
        return false;
    }
    const zint_vector *v = symbol->vector;
    // Each axis scales on its own, so 100 units across laid into 50 mm gives kx 0.5.
    double kx = box.width() / v->width;
    double ky = box.height() / v->height;
    QPointF origin = box.topLeft();
    if (qr) {
        // Square modules, centred in the box.
        kx = ky = std::min(kx, ky);
        origin += QPointF((box.width() - v->width * kx) / 2, (box.height() - v->height * ky) / 2);
    }
    for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
        *out << QRectF(origin.x() + r->x * kx, origin.y() + r->y * ky, r->width * kx,
                       r->height * ky);
    return true;
}

} // namespace Barcode
