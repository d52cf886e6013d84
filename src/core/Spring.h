#pragma once

namespace brixol {

// A damped spring of unit mass described the way the interface names its animations: the
// response (the period of the undamped oscillation, seconds) and the damping fraction (1 is
// critically damped, below 1 overshoots).
struct Spring {
    double response = 0.5;
    double dampingFraction = 1.0;

    double stiffness() const; // k, with mass 1
    double damping() const;   // c, with mass 1

    // The step response: the position at time t of a spring released at 0 with no velocity,
    // heading for 1.
    double position(double t) const;
    double velocity(double t) const;

    // The time after which the position stays within `epsilon` of 1.
    double settleTime(double epsilon = 1e-3) const;
};

} // namespace brixol
