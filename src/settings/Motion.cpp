#include "settings/Motion.h"

#include <array>
#include <cmath>

namespace brixol {

namespace {

// A spring's step response sampled once over its settle time; an animation frame then costs a
// lookup and a blend of two neighbours, never an evaluation of the spring.
constexpr int samples = 512;

struct Table {
    int duration = 0;
    std::array<double, samples + 1> values{};
};

template <const Spring& S> const Table& table()
{
    static const Table t = [] {
        Table made;
        const double settle = S.settleTime();
        made.duration = int(std::lround(settle * 1000));
        for (int i = 0; i <= samples; ++i)
            made.values[std::size_t(i)] = S.position(settle * i / samples);
        made.values[samples] = 1;
        return made;
    }();
    return t;
}

// QEasingCurve takes a plain function, so each spring gets its own.
template <const Spring& S> qreal ease(qreal progress)
{
    if (progress >= 1)
        return 1;
    if (progress <= 0)
        return 0;
    const auto& v = table<S>().values;
    const double at = progress * samples;
    const auto i = std::size_t(at);
    const double f = at - double(i);
    return v[i] + (v[i + 1] - v[i]) * f;
}

template <const Spring& S> const MotionCurve& curve()
{
    static const MotionCurve c = [] {
        MotionCurve made;
        made.duration = table<S>().duration;
        made.easing.setCustomType(&ease<S>);
        return made;
    }();
    return c;
}

} // namespace

MotionCurve MotionCurves::snappy()
{
    return curve<Motion::snappy>();
}
MotionCurve MotionCurves::quick()
{
    return curve<Motion::quick>();
}
MotionCurve MotionCurves::smooth()
{
    return curve<Motion::smooth>();
}
MotionCurve MotionCurves::bouncy()
{
    return curve<Motion::bouncy>();
}

} // namespace brixol
