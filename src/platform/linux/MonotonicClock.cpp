#include "platform/linux/MonotonicClock.h"

#include <ctime>

namespace brixol {

double MonotonicClock::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace brixol
