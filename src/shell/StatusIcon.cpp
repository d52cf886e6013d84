#include "shell/StatusIcon.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace brixol {

QImage drawStatusIcon(bool enabled, const QColor& color, double scale)
{
    const int px = int(std::lround(18 * scale));
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Many desktops keep a dark panel in the light scheme too (and a light one in the dark): the
    // glyph sits on an outline of the opposite lightness, so it stands out on either.
    QColor halo = color.lightnessF() < 0.5 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    halo.setAlphaF(0.9);
    const double ringWidth = 2.0, haloWidth = 4.5;
    const auto draw = [&](const QColor& c, double width, double dotGrow) {
        QPen pen(c, width);
        pen.setCapStyle(Qt::FlatCap);
        if (!enabled) {
            // Qt measures dash lengths in pen widths: 2.5 pt on, 2.5 pt off, whatever the width.
            const double dash = 2.5 / width;
            pen.setDashPattern({dash, dash});
            pen.setDashOffset(0);
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
        if (enabled) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(7, 7, 4, 4).adjusted(-dotGrow, -dotGrow, dotGrow, dotGrow));
        }
    };
    draw(halo, haloWidth, (haloWidth - ringWidth) / 2);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    draw(color, ringWidth, 0);
    return image;
}

} // namespace brixol
