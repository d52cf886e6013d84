#pragma once

#include <functional>
#include <limits>

namespace brixol {

// A steady beat on the main thread. One call per wake-up, however many periods have passed.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual void start(double interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    // Slows the beat to one every `checkEvery` seconds while nothing the tick does could change
    // anything (what no event reports, a warped pointer, is still seen), or stops it with
    // `untilWoken`; wake() resumes the steady beat with a tick at once. Both do nothing while the
    // source is stopped.
    static constexpr double untilWoken = std::numeric_limits<double>::infinity();
    virtual void sleep(double checkEvery) = 0;
    virtual void wake() = 0;
    virtual bool asleep() const = 0;
};

} // namespace brixol
