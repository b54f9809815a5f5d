#pragma once

#include "reporttemplate.h"

#include <QList>
#include <QRectF>
#include <QString>

// Bar codes drawn by zint as vector bars.
namespace Barcode {

// The dark modules of `data` encoded in `type`, laid into `box` (millimetres): a QR code
// square and centred, a linear code across the whole box. False, with zint's reason, for
// data the symbology cannot encode.
bool bars(ReportObject::Barcode type, const QString &data, const QRectF &box, QList<QRectF> *out,
          QString *error = nullptr);

} // namespace Barcode
