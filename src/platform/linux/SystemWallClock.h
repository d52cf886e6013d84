#pragma once

#include "platform/WallClock.h"

namespace brixol {

// The system's calendar time (CLOCK_REALTIME).
class SystemWallClock final : public WallClock {
public:
    double now() const override;
};

} // namespace brixol
