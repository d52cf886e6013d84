#pragma once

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

    bool operator==(const ScreenInfo&) const = default;
};

class Screens {
public:
    virtual ~Screens() = default;
    virtual QList<ScreenInfo> screens() const = 0;
    // Called once for each raw change signal (added, removed, moved, resized, primary changed).
    virtual void setOnChanged(std::function<void()> onChanged) = 0;
};

} // namespace brixol
