#pragma once

#include "platform/CaptureExclusion.h"

namespace brixol {

// X11 lets every client read every window's pixels: nothing keeps a window out of another
// program's capture, so the answer is always no.
class X11CaptureExclusion final : public CaptureExclusion {
public:
    bool exclude(QWindow&) override { return false; }
};

} // namespace brixol
