#pragma once

namespace brixol {

// Monotonic time in seconds. Every time the program keeps (trail points, gestures, fades) comes
// from here, so tests can step time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

} // namespace brixol
