#pragma once

#include <QColor>
#include <QImage>

namespace brixol {

// The tray icon, 18 x 18 points: a solid ring with a centre dot while the program is enabled, a
// dashed ring while it is paused. Drawn in `color` on an outline of the opposite lightness, on a
// transparent ground.
QImage drawStatusIcon(bool enabled, const QColor& color, double scale = 1.0);

} // namespace brixol
