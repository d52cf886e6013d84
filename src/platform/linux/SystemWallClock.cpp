#include "platform/linux/SystemWallClock.h"

#include <ctime>

namespace brixol {

double SystemWallClock::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 - referenceEpoch;
}

} // namespace brixol
