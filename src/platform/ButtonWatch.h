#pragma once

#include <functional>

namespace brixol {

// Every press of a mouse button anywhere on the desktop, as it happens, for as long as it is
// started: a poll of the buttons misses a click shorter than its interval (a touchpad tap).
class ButtonWatch {
public:
    virtual ~ButtonWatch() = default;
    // False when the desktop cannot report presses.
    virtual bool start(std::function<void()> onPress) = 0;
    virtual void stop() = 0;
};

} // namespace brixol
