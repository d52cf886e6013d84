#pragma once

class QWindow;

namespace brixol {

// Asks that a window be left out of screen sharing, screenshots and recordings, and answers
// whether it will be. A caller shows the presenter only what the answer says.
class CaptureExclusion {
public:
    virtual ~CaptureExclusion() = default;
    virtual bool exclude(QWindow& window) = 0;
};

} // namespace brixol
