#pragma once

#include "platform/InputRegion.h"

namespace brixol {

// The window's input shape (the X Shape extension's input kind), set on Qt's own connection.
// The bounding shape, and so what the window shows, is left alone.
class XShapeInputRegion final : public InputRegion {
public:
    void set(QWindow& window, const QRegion& region) override;
};

} // namespace brixol
