#include "ui/Kit.h"

#include <algorithm>
#include <cmath>

namespace brixol {

int Kit::markedTab(int selection, int count)
{
    return selection >= 0 && selection < count ? selection : -1;
}

double Kit::sliderFraction(double value, double lower, double upper)
{
    if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || !(upper > lower))
        return 0;
    return (value - lower) / (upper - lower);
}

double Kit::sliderValue(double x, double width, double lower, double upper)
{
    const double track = width - 2 * sliderInset;
    // A slider with no track left (never given one by the panel) sets the lower bound.
    if (!(track > 0) || !std::isfinite(x))
        return lower;
    const double f = std::clamp((x - sliderInset) / track, 0.0, 1.0);
    return f >= 1 ? upper : lower + (upper - lower) * f;
}

} // namespace brixol
