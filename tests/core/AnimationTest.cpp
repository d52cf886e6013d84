#include "core/Animation.h"
#include "core/Layer.h"
#include "platform/fake/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace brixol;

namespace {

// The textbook solution of m x'' + c x' + k x = 0 from x(0) = from - to at rest, shifted to `to`.
double springClosedForm(double from, double to, double m, double k, double c, double t)
{
    const double w0 = std::sqrt(k / m);
    const double z = c / (2 * std::sqrt(k * m));
    const double a = from - to;
    if (z < 1) {
        const double wd = w0 * std::sqrt(1 - z * z);
        return to + a * std::exp(-z * w0 * t) * (std::cos(wd * t) + z * w0 / wd * std::sin(wd * t));
    }
    if (z == 1)
        return to + a * std::exp(-w0 * t) * (1 + w0 * t);
    const double s = w0 * std::sqrt(z * z - 1);
    const double r1 = -z * w0 + s;
    const double r2 = -z * w0 - s;
    return to + a * (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double bezier(double s, double a, double b)
{
    return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
}

// Presentation of one property on a throwaway layer, the way the overlay will read it.
double presentedAt(const Animation& animation, AnimatedProperty p, double elapsed, double model = 1)
{
    FakeClock clock;
    auto layer = Layer::make();
    if (p == AnimatedProperty::opacity)
        layer->setOpacity(model);
    else
        layer->setScale(model);
    layer->addAnimation(animation, "k", clock);
    return layer->presentationValue(p, clock.t + elapsed);
}

} // namespace

TEST(TimingCurve, EndsAndLinear)
{
    for (const TimingCurve c : {TimingCurve::linear(), TimingCurve::ease(), TimingCurve::cubic(0.2, 0.8, 0.3, 1.0)}) {
        EXPECT_EQ(c.valueAt(0), 0);
        EXPECT_EQ(c.valueAt(1), 1);
        EXPECT_EQ(c.valueAt(-0.5), 0);
        EXPECT_EQ(c.valueAt(1.5), 1);
    }
    EXPECT_DOUBLE_EQ(TimingCurve::linear().valueAt(0.3), 0.3);
}

TEST(TimingCurve, CubicCurvesFollowTheirParametricForm)
{
    // A point (x(s), y(s)) of the curve must come back as valueAt(x(s)) = y(s).
    for (const TimingCurve c : {TimingCurve::ease(), TimingCurve::cubic(0.2, 0.8, 0.3, 1.0)}) {
        double previous = 0;
        for (double s = 0.05; s < 1; s += 0.05) {
            const double x = bezier(s, c.x1, c.x2);
            const double y = bezier(s, c.y1, c.y2);
            EXPECT_NEAR(c.valueAt(x), y, 1e-7) << "s=" << s;
            EXPECT_GE(c.valueAt(x), previous);
            previous = c.valueAt(x);
        }
    }
    // The well-known midpoint of the default ease, and the long ease-out being mostly done early.
    EXPECT_NEAR(TimingCurve::ease().valueAt(0.5), 0.8024, 1e-4);
    EXPECT_GT(TimingCurve::cubic(0.2, 0.8, 0.3, 1.0).valueAt(0.25), 0.7);
}

TEST(SpringAnimation, MatchesTheClosedForm)
{
    struct Case {
        double m, k, c, from, to;
    };
    const std::vector<Case> cases = {
        {1, 320, 16, 0.6, 1},  // the halo appearing
        {1, 320, 22, 1, 0.78}, // a press
        {1, 260, 9, 1.6, 1},   // the locate pop, lively
        {2, 320, 16, 0.6, 1},  // mass matters
        {1, 100, 20, 0, 1},    // critically damped
        {1, 100, 60, 0, 1},    // over-damped
    };
    for (const Case& c : cases) {
        const auto a = Animation::spring(AnimatedProperty::scale, c.from, c.to, {c.m, c.k, c.c});
        ASSERT_GT(a.duration(), 0);
        for (int i = 0; i < 37; ++i) {
            const double t = a.duration() * i / 37;
            EXPECT_NEAR(presentedAt(a, AnimatedProperty::scale, t), springClosedForm(c.from, c.to, c.m, c.k, c.c, t),
                        1e-9)
                << "m=" << c.m << " k=" << c.k << " c=" << c.c << " t=" << t;
        }
    }
}

TEST(SpringAnimation, RunsExactlyUntilSettled)
{
    for (const SpringParameters p : {SpringParameters{1, 320, 16}, SpringParameters{1, 260, 9},
                                     SpringParameters{1, 300, 15}, SpringParameters{1, 100, 60}}) {
        const double d = p.settlingDuration();
        const double band = 1e-3;
        // Inside the band from the end on...
        for (double t = d; t < d + 2; t += 0.001)
            ASSERT_LT(std::abs(1 - p.progress(t)), band) << "t=" << t;
        // ...and not long before it: the duration is not a loose bound.
        bool outside = false;
        for (double t = d - 0.01; t < d; t += 0.0005)
            outside = outside || std::abs(1 - p.progress(t)) >= band;
        EXPECT_TRUE(outside) << "k=" << p.stiffness << " c=" << p.damping << " d=" << d;
    }
}

TEST(SpringAnimation, UnusableParametersJumpToTheModelValue)
{
    for (const SpringParameters p : {SpringParameters{0, 320, 16}, SpringParameters{1, -1, 16},
                                     SpringParameters{1, 320, 0}, SpringParameters{1, NAN, 16}}) {
        const auto a = Animation::spring(AnimatedProperty::scale, 0.2, 0.7, p);
        EXPECT_EQ(a.duration(), 0);
        EXPECT_EQ(presentedAt(a, AnimatedProperty::scale, 0, 0.7), 0.7);
    }
}

TEST(KeyframeAnimation, InterpolatesBetweenKeyTimes)
{
    const auto a = Animation::keyframe(AnimatedProperty::opacity, {0, 1, 0}, {0, 0.15, 1}, 0.8);
    struct Case {
        double elapsed, expected;
    };
    for (const Case c :
         {Case{0, 0}, Case{0.06, 0.5}, Case{0.12, 1}, Case{0.12 + 0.34, 0.5}, Case{0.79, 1 - 0.8375 / 0.85}}) {
        EXPECT_NEAR(presentedAt(a, AnimatedProperty::opacity, c.elapsed, 0), c.expected, 1e-9) << c.elapsed;
    }
    // Key times that do not match the values are replaced by even spacing.
    const auto uneven = Animation::keyframe(AnimatedProperty::opacity, {0, 1, 0}, {0, 0.15}, 1);
    EXPECT_NEAR(presentedAt(uneven, AnimatedProperty::opacity, 0.25, 0), 0.5, 1e-9);
    EXPECT_NEAR(presentedAt(uneven, AnimatedProperty::opacity, 0.5, 0), 1, 1e-9);
}

TEST(GroupAnimation, ChildrenSpanTheGroupDurationThroughItsCurve)
{
    // A click wave: the children carry no duration (or a wrong one) and still run the whole 0.5 s.
    const auto curve = TimingCurve::cubic(0.2, 0.8, 0.3, 1.0);
    auto group = Animation::group({Animation::basic(AnimatedProperty::scale, 0.5, 2.1, 0.1),
                                   Animation::keyframe(AnimatedProperty::opacity, {0, 1, 0}, {0, 0.15, 1}, 0)},
                                  0.5);
    group.setTiming(curve);
    FakeClock clock;
    auto layer = Layer::make();
    layer->setOpacity(0);
    layer->addAnimation(group, "burst", clock);
    for (double elapsed : {0.0, 0.05, 0.2, 0.35, 0.49}) {
        const double u = curve.valueAt(elapsed / 0.5);
        const Presentation p = layer->presentation(clock.t + elapsed);
        EXPECT_NEAR(p.scaleX, 0.5 + 1.6 * u, 1e-9) << elapsed;
        EXPECT_NEAR(p.scaleY, 0.5 + 1.6 * u, 1e-9) << elapsed;
        const double opacity = u < 0.15 ? u / 0.15 : 1 - (u - 0.15) / 0.85;
        EXPECT_NEAR(p.opacity, opacity, 1e-9) << elapsed;
    }
    // At its end the model shows again: opacity 0 keeps the finished wave invisible.
    EXPECT_EQ(layer->presentation(clock.t + 0.5).opacity, 0);
    EXPECT_EQ(layer->presentation(clock.t + 0.5).scaleX, 1);
}

TEST(AnimationBeginTime, FillBackwardsShowsTheFirstValueEarly)
{
    FakeClock clock;
    struct Case {
        bool fill;
        double beforeBegin;
    };
    for (const Case c : {Case{true, 0.001}, Case{false, 1.0}}) {
        auto mark = Layer::make();
        auto grow = Animation::spring(AnimatedProperty::scaleX, 0.001, 1, {1, 260, 24});
        grow.setBeginTime(clock.t + 0.1).setFillBackwards(c.fill);
        mark->addAnimation(grow, "grow", clock);
        EXPECT_EQ(mark->presentation(clock.t).scaleX, c.beforeBegin);
        EXPECT_EQ(mark->presentation(clock.t + 0.0999).scaleX, c.beforeBegin);
        EXPECT_NEAR(mark->presentation(clock.t + 0.1).scaleX, 0.001, 1e-12);
        EXPECT_EQ(mark->presentation(clock.t).scaleY, 1); // only the x axis is driven
        EXPECT_GT(mark->presentation(clock.t + 0.15).scaleX, 0.1);
    }
}

TEST(AnimationKeys, NewAnimationReplacesTheRunningOneUnderItsKey)
{
    FakeClock clock;
    auto halo = Layer::make();
    std::vector<std::string> calls;
    auto appear = Animation::spring(AnimatedProperty::scale, 0.6, 1, {1, 320, 16});
    appear.setCompletion([&](bool finished) { calls.push_back(finished ? "appear done" : "appear stopped"); });
    halo->addAnimation(appear, "transform.scale", clock);
    auto fade = Animation::basic(AnimatedProperty::opacity, 1, 0.5, 1);
    halo->addAnimation(fade, "opacity", clock);

    clock.t += 0.05;
    auto press = Animation::spring(AnimatedProperty::scale, 0.9, 0.78, {1, 320, 22});
    press.setCompletion([&](bool finished) { calls.push_back(finished ? "press done" : "press stopped"); });
    halo->addAnimation(press, "transform.scale", clock);

    EXPECT_EQ(halo->animationKeys(), (std::vector<std::string>{"opacity", "transform.scale"}));
    EXPECT_NEAR(halo->presentation(clock.t).scaleX, 0.9, 1e-12);
    EXPECT_NEAR(halo->presentation(clock.t).opacity, 0.975, 1e-12); // the other key runs on

    // The replaced animation hears once, at the next settling, that it did not finish.
    EXPECT_TRUE(calls.empty());
    settleAnimations(*halo, clock.t);
    settleAnimations(*halo, clock.t);
    EXPECT_EQ(calls, std::vector<std::string>{"appear stopped"});
    settleAnimations(*halo, clock.t + 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"appear stopped", "press done"}));
    EXPECT_TRUE(halo->animationKeys().empty());
}

TEST(AnimationKeys, PressReversesFromTheScaleOnScreen)
{
    // The halo appears, is pressed mid-spring, and released before the press settles: each new
    // spring starts where the picture is, so the scale never jumps.
    FakeClock clock;
    auto halo = Layer::make();
    const auto springTo = [&](double to, double damping) {
        const double from = halo->presentationValue(AnimatedProperty::scale, clock.t);
        halo->addAnimation(Animation::spring(AnimatedProperty::scale, from, to, {1, 320, damping}), "transform.scale",
                           clock);
        halo->setScale(to);
        return from;
    };
    halo->addAnimation(Animation::spring(AnimatedProperty::scale, 0.6, 1, {1, 320, 16}), "transform.scale", clock);
    clock.t += 0.04;
    const double onScreen = halo->presentationValue(AnimatedProperty::scale, clock.t);
    ASSERT_GT(onScreen, 0.6);
    ASSERT_LT(onScreen, 1.0);
    EXPECT_EQ(springTo(0.78, 22), onScreen);
    EXPECT_EQ(halo->presentationValue(AnimatedProperty::scale, clock.t), onScreen);

    clock.t += 0.03;
    const double pressedOnScreen = halo->presentationValue(AnimatedProperty::scale, clock.t);
    EXPECT_NE(pressedOnScreen, 0.78);
    EXPECT_EQ(springTo(1.0, 12), pressedOnScreen);
    EXPECT_NEAR(halo->presentationValue(AnimatedProperty::scale, clock.t + 0.001), pressedOnScreen, 0.01);
    EXPECT_EQ(halo->presentationValue(AnimatedProperty::scale, clock.t + 10), 1.0);
}

TEST(AnimationCompletion, RunsOnceInOrderOfEnding)
{
    FakeClock clock;
    auto root = Layer::make();
    auto a = Layer::make();
    auto b = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    std::vector<std::string> calls;
    const auto note = [&](std::string name) { return [&calls, name](bool) { calls.push_back(name); }; };

    a->addAnimation(Animation::basic(AnimatedProperty::opacity, 0, 1, 0.3).setCompletion(note("a 0.3")), "x", clock);
    b->addAnimation(Animation::basic(AnimatedProperty::opacity, 0, 1, 0.2).setCompletion(note("b 0.2")), "x", clock);
    b->addAnimation(Animation::basic(AnimatedProperty::scale, 0, 1, 0.1)
                        .setBeginTime(clock.t + 0.2)
                        .setCompletion(note("b 0.1 from 0.2")),
                    "y", clock);
    root->addAnimation(Animation::basic(AnimatedProperty::opacity, 0, 1, 0.2).setCompletion(note("root 0.2")), "x",
                       clock);

    settleAnimations(*root, clock.t + 0.19);
    EXPECT_TRUE(calls.empty());
    settleAnimations(*root, clock.t + 0.2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b 0.2", "root 0.2"}));
    // Skipping ahead finishes the rest in the order they ended, not the order of the tree.
    settleAnimations(*root, clock.t + 1);
    settleAnimations(*root, clock.t + 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b 0.2", "root 0.2", "a 0.3", "b 0.1 from 0.2"}));
}

TEST(AnimationCompletion, MayRemoveItsLayerFromTheTree)
{
    // A fade that removes its stroke when done, while another fade on a sibling is due too.
    FakeClock clock;
    auto ink = Layer::make();
    std::vector<std::shared_ptr<Layer>> strokes{ShapeLayer::make(), ShapeLayer::make()};
    for (const auto& s : strokes) {
        ink->addSublayer(s);
        s->setOpacity(0);
        std::weak_ptr<Layer> weak = s;
        s->addAnimation(Animation::basic(AnimatedProperty::opacity, 1, 0, 0.6)
                            .setTiming(TimingCurve::ease())
                            .setCompletion([weak](bool) {
                                if (auto l = weak.lock())
                                    l->removeFromSuperlayer();
                            }),
                        "fade", clock);
    }
    std::weak_ptr<Layer> first = strokes[0];
    strokes.clear();
    settleAnimations(*ink, clock.t + 0.6);
    EXPECT_TRUE(ink->sublayers().empty());
    EXPECT_TRUE(first.expired());
}
