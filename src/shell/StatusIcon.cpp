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
    QPen pen(color, 2.0);
    pen.setCapStyle(Qt::FlatCap);
    if (!enabled) {
        // Qt measures dash lengths in pen widths: 2.5 pt on, 2.5 pt off at a 2 pt pen.
        pen.setDashPattern({1.25, 1.25});
        pen.setDashOffset(0);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
    if (enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(7, 7, 4, 4));
    }
    return image;
}

} // namespace brixol
