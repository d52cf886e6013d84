#pragma once

#include "core/Clock.h"

namespace brixol {

// Seconds since boot, from CLOCK_MONOTONIC.
class MonotonicClock final : public Clock {
public:
    double now() const override;
};

} // namespace brixol
