#include "core/Animation.h"

#include "core/Spring.h"

#include <QLoggingCategory>

#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(lcLayers, "brixol.layers")

namespace brixol {

namespace {

constexpr double settleEpsilon = 1e-3;

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// One coordinate of the Bézier with end points 0 and 1 and control values a and b.
double bezier(double s, double a, double b)
{
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

double bezierSlope(double s, double a, double b)
{
    const double r = 1 - s;
    return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
}

Spring unitSpring(const SpringParameters& p)
{
    const double w = std::sqrt(p.stiffness / p.mass);
    return Spring{2 * std::numbers::pi / w, p.damping / (2 * std::sqrt(p.stiffness * p.mass))};
}

} // namespace

double TimingCurve::valueAt(double t) const
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    // x must be monotone for the curve to be a function of time, hence the clamp.
    const double ax = std::clamp(x1, 0.0, 1.0);
    const double bx = std::clamp(x2, 0.0, 1.0);
    if (ax == y1 && bx == y2)
        return t;
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double err = bezier(s, ax, bx) - t;
        if (std::abs(err) < 1e-9)
            return bezier(s, y1, y2);
        const double slope = bezierSlope(s, ax, bx);
        if (std::abs(slope) < 1e-9)
            break;
        s -= err / slope;
        if (s < 0 || s > 1)
            break;
    }
    // Newton strayed near a flat stretch: bisection always converges because x is monotone.
    double lo = 0;
    double hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(s, ax, bx);
        if (std::abs(x - t) < 1e-9)
            break;
        (x < t ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, y1, y2);
}

bool SpringParameters::isValid() const
{
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    return positive(mass) && positive(stiffness) && positive(damping);
}

double SpringParameters::progress(double t) const
{
    if (!isValid())
        return 1;
    return unitSpring(*this).position(t);
}

double SpringParameters::settlingDuration() const
{
    if (!isValid())
        return 0;
    const Spring s = unitSpring(*this);
    const double w = 2 * std::numbers::pi / s.response;
    const double z = s.dampingFraction;
    const auto outside = [&](double t) { return std::abs(1 - s.position(t)) >= settleEpsilon; };
    if (z < 1) {
        // The oscillation stays inside its envelope e^(-zwt)/sqrt(1-z^2); from where the envelope
        // is inside the band, walk back to the last moment the spring itself was outside it.
        const double envelopeEnd = std::log(1 / (settleEpsilon * std::sqrt(1 - z * z))) / (z * w);
        const double step = 1e-3;
        for (double t = envelopeEnd; t > 0; t -= step)
            if (outside(t))
                return t + step;
        return step;
    }
    // Critically or over-damped: the approach is monotone, so bisect for the crossing.
    double hi = 1 / w;
    while (outside(hi))
        hi *= 2;
    double lo = 0;
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (outside(mid) ? lo : hi) = mid;
    }
    return hi;
}

Animation Animation::basic(AnimatedProperty property, double from, double to, double duration)
{
    Animation a;
    a.kind_ = Kind::basic;
    a.property_ = property;
    a.values_ = {from, to};
    a.duration_ = std::max(finiteOr(duration, 0), 0.0);
    return a;
}

Animation Animation::spring(AnimatedProperty property, double from, double to, SpringParameters parameters)
{
    if (!parameters.isValid())
        qCWarning(lcLayers) << "spring with unusable parameters" << parameters.mass << parameters.stiffness
                            << parameters.damping << "jumps to its end";
    Animation a;
    a.kind_ = Kind::spring;
    a.property_ = property;
    a.values_ = {from, to};
    a.spring_ = parameters;
    a.duration_ = parameters.settlingDuration();
    return a;
}

Animation Animation::keyframe(AnimatedProperty property, std::vector<double> values, std::vector<double> keyTimes,
                              double duration)
{
    Animation a;
    a.kind_ = Kind::keyframe;
    a.property_ = property;
    a.values_ = std::move(values);
    bool usable = keyTimes.size() == a.values_.size();
    for (std::size_t i = 1; usable && i < keyTimes.size(); ++i)
        usable = keyTimes[i] >= keyTimes[i - 1];
    if (!keyTimes.empty() && !usable)
        qCWarning(lcLayers) << "key times do not fit the values; spacing them evenly";
    if (usable && !keyTimes.empty()) {
        a.keyTimes_ = std::move(keyTimes);
    } else {
        for (std::size_t i = 0; i < a.values_.size(); ++i)
            a.keyTimes_.push_back(a.values_.size() > 1 ? double(i) / double(a.values_.size() - 1) : 0);
    }
    a.duration_ = std::max(finiteOr(duration, 0), 0.0);
    return a;
}

Animation Animation::group(std::vector<Animation> children, double duration)
{
    Animation a;
    a.kind_ = Kind::group;
    a.children_ = std::move(children);
    a.duration_ = std::max(finiteOr(duration, 0), 0.0);
    return a;
}

Animation& Animation::setTiming(TimingCurve curve)
{
    timing_ = curve;
    return *this;
}

Animation& Animation::setBeginTime(double time)
{
    beginTime_ = time;
    hasBeginTime_ = true;
    return *this;
}

Animation& Animation::setFillBackwards(bool on)
{
    fillBackwards_ = on;
    return *this;
}

Animation& Animation::setCompletion(Completion completion)
{
    completion_ = std::move(completion);
    return *this;
}

double Animation::valueAt(double u) const
{
    switch (kind_) {
    case Kind::basic: return values_[0] + (values_[1] - values_[0]) * u;
    case Kind::spring: return values_[0] + (values_[1] - values_[0]) * spring_.progress(u * duration_);
    case Kind::keyframe: {
        if (values_.empty())
            return 0;
        if (u <= keyTimes_.front())
            return values_.front();
        for (std::size_t i = 1; i < values_.size(); ++i) {
            if (u < keyTimes_[i]) {
                const double span = keyTimes_[i] - keyTimes_[i - 1];
                const double f = span > 0 ? (u - keyTimes_[i - 1]) / span : 1;
                return values_[i - 1] + (values_[i] - values_[i - 1]) * f;
            }
        }
        return values_.back();
    }
    case Kind::group: break;
    }
    return 0;
}

} // namespace brixol
