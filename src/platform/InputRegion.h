#pragma once

#include <QRegion>

class QWindow;

namespace brixol {

// Where a window takes the mouse: a press anywhere else in it goes to the windows below.
class InputRegion {
public:
    virtual ~InputRegion() = default;
    // `region` in the window's logical pixels, y down from its top edge.
    virtual void set(QWindow& window, const QRegion& region) = 0;
};

} // namespace brixol
