#pragma once

namespace brixol {

// Calendar time, for dates that are kept across launches: seconds (with fraction) since
// 2001-01-01 00:00:00 UTC. May jump when the system time is set.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual double now() const = 0;

    // 2001-01-01 00:00:00 UTC in Unix time.
    static constexpr double referenceEpoch = 978307200.0;
};

} // namespace brixol
