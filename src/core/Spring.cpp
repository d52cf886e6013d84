#include "core/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brixol {

namespace {
constexpr double twoPi = 2 * std::numbers::pi;
}

double Spring::stiffness() const
{
    const double w = twoPi / response;
    return w * w;
}

double Spring::damping() const
{
    return 4 * std::numbers::pi * dampingFraction / response;
}

double Spring::position(double t) const
{
    if (t <= 0)
        return 0;
    const double w = twoPi / response;
    const double z = dampingFraction;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
    }
    if (z == 1)
        return 1 - std::exp(-w * t) * (1 + w * t);
    // Overdamped: two real roots r1, r2 < 0.
    const double s = w * std::sqrt(z * z - 1);
    const double r1 = -z * w + s;
    const double r2 = -z * w - s;
    return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Spring::velocity(double t) const
{
    if (t <= 0)
        return 0;
    const double w = twoPi / response;
    const double z = dampingFraction;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return std::exp(-z * w * t) * (w * w / wd) * std::sin(wd * t);
    }
    if (z == 1)
        return w * w * t * std::exp(-w * t);
    const double s = w * std::sqrt(z * z - 1);
    const double r1 = -z * w + s;
    const double r2 = -z * w - s;
    return -(r1 * r2 * std::exp(r1 * t) - r1 * r2 * std::exp(r2 * t)) / (r2 - r1);
}

double Spring::settleTime(double epsilon) const
{
    // Walk back from far out to the last moment the position is still outside the band.
    const double step = 1e-4;
    const double horizon = 20 * response / std::max(dampingFraction, 0.05);
    for (double t = horizon; t > 0; t -= step)
        if (std::abs(1 - position(t)) >= epsilon)
            return t + step;
    return 0;
}

} // namespace brixol
