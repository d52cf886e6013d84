#pragma once

#include "core/Geometry.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

namespace brixol {

struct ScreenInfo {
    QString name;
    // Global points, y upwards, origin at the bottom-left corner of the primary screen.
    QRectF frame;
    double scale = 1;
    // The part of `frame` that docks and panels leave free (same coordinates); empty when the
    // desktop does not tell.
    QRectF visibleFrame{};

    QRectF visible() const { return visibleFrame.isEmpty() ? frame : visibleFrame; }
    Rect rect() const { return {frame.x(), frame.y(), frame.width(), frame.height()}; }

    bool operator==(const ScreenInfo&) const = default;
};

// The first screen whose frame holds `p` (half-open, so two screens never both do), or null.
inline const ScreenInfo* screenAt(const QList<ScreenInfo>& screens, Point p)
{
    for (const ScreenInfo& s : screens)
        if (s.rect().contains(p))
            return &s;
    return nullptr;
}

class Screens {
public:
    virtual ~Screens() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    // Called once for each raw change signal (added, removed, moved, resized, primary changed).
    virtual void setOnChanged(std::function<void()> onChanged) = 0;
};

} // namespace brixol
