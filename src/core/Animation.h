#pragma once

// Explicit animations of a layer's scale and opacity. There are no implicit animations: a property
// set on a layer shows at once, and only an animation added under a key moves it over time.

#include <algorithm>
#include <functional>
#include <vector>

namespace brixol {

class Layer;
void settleAnimations(Layer& root, double now);

// What an animation drives. `scale` drives both axes, `scaleX` only the horizontal one.
enum class AnimatedProperty { opacity, scale, scaleX };

// A cubic Bézier from (0, 0) to (1, 1) with two control points, mapping the fraction of time
// elapsed to the fraction of the change shown.
struct TimingCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    static constexpr TimingCurve linear() { return {0, 0, 1, 1}; }
    // The gentle default curve for fades that nobody shaped on purpose.
    static constexpr TimingCurve ease() { return {0.25, 0.1, 0.25, 1.0}; }
    static constexpr TimingCurve cubic(double ax, double ay, double bx, double by) { return {ax, ay, bx, by}; }

    double valueAt(double t) const;

    friend bool operator==(const TimingCurve&, const TimingCurve&) = default;
};

// A damped spring described physically; it runs until it has settled.
struct SpringParameters {
    double mass = 1;
    double stiffness = 100;
    double damping = 10;

    // The time after which the spring stays within a thousandth of the distance it travels.
    // Zero for a spring that cannot move (a parameter that is not finite and positive).
    double settlingDuration() const;
    // The fraction of the way from its start to its end that the spring has travelled after t
    // seconds, starting at rest.
    double progress(double t) const;
    bool isValid() const;
};

class Animation {
public:
    enum class Kind { basic, spring, keyframe, group };
    // Called once when the animation leaves its layer: finished is true when it ran to its end,
    // false when a newer animation under the same key replaced it.
    using Completion = std::function<void(bool finished)>;

    static Animation basic(AnimatedProperty property, double from, double to, double duration);
    // The duration is the spring's settling duration.
    static Animation spring(AnimatedProperty property, double from, double to, SpringParameters parameters);
    // Key times are fractions of the duration, one per value, ascending from 0 to 1; an empty list
    // spaces the values evenly.
    static Animation keyframe(AnimatedProperty property, std::vector<double> values, std::vector<double> keyTimes,
                              double duration);
    // Every child spans the group's whole duration, whatever its own; the group's timing curve
    // shapes the time the children see.
    static Animation group(std::vector<Animation> children, double duration);

    Animation& setTiming(TimingCurve curve);
    // An absolute time on the layer clock. Unset, the animation begins when it is added.
    Animation& setBeginTime(double time);
    // Before its begin time the animation already shows its first value.
    Animation& setFillBackwards(bool on);
    Animation& setCompletion(Completion completion);

    Kind kind() const { return kind_; }
    AnimatedProperty property() const { return property_; }
    double duration() const { return duration_; }
    const TimingCurve& timing() const { return timing_; }
    bool hasBeginTime() const { return hasBeginTime_; }
    double beginTime() const { return beginTime_; }
    bool fillsBackwards() const { return fillBackwards_; }
    const std::vector<Animation>& children() const { return children_; }
    const SpringParameters& springParameters() const { return spring_; }

    // The values the animation shows `elapsed` seconds after its begin time; negative before it.
    // Calls `show(property, value)` for every property it drives at that moment, nothing when it
    // shows nothing (before its begin without fill, or at and after its end).
    template <class Show> void present(double elapsed, Show&& show) const
    {
        if (elapsed >= duration_ || (elapsed < 0 && !fillBackwards_))
            return;
        presentAt(duration_ > 0 ? std::max(elapsed, 0.0) / duration_ : 0, show);
    }

private:
    friend class Layer;
    friend void settleAnimations(Layer& root, double now);

    template <class Show> void presentAt(double fraction, Show& show) const
    {
        const double u = timing_.valueAt(fraction);
        if (kind_ == Kind::group) {
            for (const Animation& child : children_)
                child.presentAt(u, show);
            return;
        }
        show(property_, valueAt(u));
    }
    double valueAt(double u) const;

    Kind kind_ = Kind::basic;
    AnimatedProperty property_ = AnimatedProperty::opacity;
    std::vector<double> values_; // basic and spring: from, to
    std::vector<double> keyTimes_;
    std::vector<Animation> children_;
    SpringParameters spring_;
    double duration_ = 0;
    TimingCurve timing_ = TimingCurve::linear();
    double beginTime_ = 0;
    bool hasBeginTime_ = false;
    bool fillBackwards_ = false;
    Completion completion_;
};

} // namespace brixol
