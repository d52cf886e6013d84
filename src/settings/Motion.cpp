#include "settings/Motion.h"

#include <cmath>

namespace brixol {

namespace {

// QEasingCurve takes a plain function, so each spring gets its own.
template <const Spring& S> qreal ease(qreal progress)
{
    static const double settle = S.settleTime();
    if (progress >= 1)
        return 1;
    return S.position(progress * settle);
}

template <const Spring& S> MotionCurve curve()
{
    MotionCurve c;
    c.duration = int(std::lround(S.settleTime() * 1000));
    c.easing.setCustomType(&ease<S>);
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
