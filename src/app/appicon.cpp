/*
 * Draws the icon in code: tile paints a rounded square with a wave stroke and bold lettering at
 * one pixel size, and appIcon adds one pixmap per listed size so Qt can pick the closest.
 */
#include "appicon.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap tile(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the outline's stroke is not clipped at the pixmap edges.
    const QRectF r(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(QPen(QColor(0x0b, 0x3d, 0x91), std::max(1.0, size / 32.0)));
    p.setBrush(QColor(0x1e, 0x63, 0xc8));
    p.drawRoundedRect(r, size / 6.0, size / 6.0);
    // A wave under the letters: the sea the freight crosses.
    p.setPen(QPen(QColor(0xff, 0xc4, 0x3d), std::max(1.0, size / 16.0)));
    QPainterPath wave;
    wave.moveTo(size * 0.15, size * 0.8);
    wave.cubicTo(size * 0.35, size * 0.68, size * 0.55, size * 0.92, size * 0.85, size * 0.78);
    p.drawPath(wave);
    QFont f;
    f.setBold(true);
    // Letters are 9/20 of the tile with integer division, for example 7 px at 16 and 57 px at 128.
    f.setPixelSize(std::max(6, size * 9 / 20));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size * 0.72), Qt::AlignCenter, QStringLiteral("K7"));
    return pixmap;
}

} // namespace

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(tile(size));
    return icon;
}
