#include "core/Spring.h"
#include "settings/Motion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brixol;

namespace {

// Integrates x'' = -k (x - 1) - c x' (unit mass) with small RK4 steps, independently of the
// closed form under test.
struct Simulated {
    double x = 0, v = 0;
    void step(const Spring& s, double dt)
    {
        const double k = s.stiffness(), c = s.damping();
        auto acc = [&](double px, double pv) { return -k * (px - 1) - c * pv; };
        const double k1x = v, k1v = acc(x, v);
        const double k2x = v + dt / 2 * k1v, k2v = acc(x + dt / 2 * k1x, v + dt / 2 * k1v);
        const double k3x = v + dt / 2 * k2v, k3v = acc(x + dt / 2 * k2x, v + dt / 2 * k2v);
        const double k4x = v + dt * k3v, k4v = acc(x + dt * k3x, v + dt * k3v);
        x += dt / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += dt / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
    }
};

struct Named {
    const char* name;
    Spring spring;
};
const Named motions[] = {{"snappy", Motion::snappy},
                         {"quick", Motion::quick},
                         {"smooth", Motion::smooth},
                         {"bouncy", Motion::bouncy},
                         {"overdamped", Spring{0.3, 1.6}}};

} // namespace

TEST(Spring, ClosedFormFollowsTheEquationOfMotion)
{
    for (const auto& [name, spring] : motions) {
        Simulated sim;
        const double dt = 1e-5;
        for (int i = 1; i <= 150000; ++i) {
            sim.step(spring, dt);
            if (i % 5000 == 0) {
                const double t = i * dt;
                EXPECT_NEAR(spring.position(t), sim.x, 1e-6) << name << " at " << t;
                EXPECT_NEAR(spring.velocity(t), sim.v, 1e-4) << name << " at " << t;
            }
        }
    }
}

TEST(Spring, MotionSpringsSettleWhenTheMotionStops)
{
    // The settle time is the last moment the simulated spring is 0.001 or more away from rest.
    for (const auto& [name, spring] : motions) {
        Simulated sim;
        const double dt = 1e-5;
        double lastOutside = 0;
        for (int i = 1; i <= 500000; ++i) {
            sim.step(spring, dt);
            if (std::abs(1 - sim.x) >= 1e-3)
                lastOutside = i * dt;
        }
        EXPECT_NEAR(spring.settleTime(1e-3), lastOutside, 2e-4) << name;
    }
}

TEST(Spring, OnlyTheUnderdampedSpringsOvershoot)
{
    auto peak = [](const Spring& s) {
        double best = 0;
        for (double t = 0; t < 3; t += 1e-4)
            best = std::max(best, s.position(t));
        return best;
    };
    // Overshoot of a damped oscillator: exp(-pi z / sqrt(1 - z^2)).
    EXPECT_NEAR(peak(Motion::bouncy) - 1, std::exp(-M_PI * 0.66 / std::sqrt(1 - 0.66 * 0.66)), 1e-4);
    EXPECT_NEAR(peak(Motion::snappy) - 1, std::exp(-M_PI * 0.85 / std::sqrt(1 - 0.85 * 0.85)), 1e-4);
    EXPECT_LE(peak(Motion::smooth), 1.0);
}

TEST(Spring, EasingCurvesRunFromRestToRestOverTheSettleTime)
{
    for (const auto& [name, curve, spring] : {std::tuple{"snappy", MotionCurves::snappy(), Motion::snappy},
                                              std::tuple{"bouncy", MotionCurves::bouncy(), Motion::bouncy},
                                              std::tuple{"smooth", MotionCurves::smooth(), Motion::smooth},
                                              std::tuple{"quick", MotionCurves::quick(), Motion::quick}}) {
        EXPECT_EQ(curve.duration, std::lround(spring.settleTime() * 1000)) << name;
        EXPECT_DOUBLE_EQ(curve.easing.valueForProgress(0), 0) << name;
        EXPECT_DOUBLE_EQ(curve.easing.valueForProgress(1), 1) << name;
        EXPECT_NEAR(curve.easing.valueForProgress(0.25), spring.position(0.25 * spring.settleTime()), 1e-9) << name;
    }
}
