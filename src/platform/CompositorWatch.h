#pragma once

#include <functional>

namespace brixol {

// Whether a compositing manager runs on the display. Without one, the translucent windows are
// drawn as they are stored, their clear parts black: a full-screen overlay hides the whole screen.
class CompositorWatch {
public:
    virtual ~CompositorWatch() = default;
    virtual bool running() const = 0;
    // Called on the main thread each time a compositing manager goes or comes.
    virtual void setOnChanged(std::function<void(bool running)> onChanged) = 0;
};

} // namespace brixol
