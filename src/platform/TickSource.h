#pragma once

#include <functional>

namespace brixol {

// A steady beat on the main thread. One call per wake-up, however many periods have passed.
class TickSource {
public:
    virtual ~TickSource() = default;
    virtual void start(double interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

} // namespace brixol
