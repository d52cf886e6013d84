#pragma once

#include "core/Spring.h"

#include <QEasingCurve>
#include <QObject>

namespace brixol {

// The four springs every view animates with.
struct Motion {
    static constexpr Spring snappy{0.3, 0.85}; // taps and toggles
    static constexpr Spring quick{0.2, 0.85};  // small flips and hiding
    static constexpr Spring smooth{0.35, 1.0}; // grids and controls
    static constexpr Spring bouncy{0.4, 0.66}; // things appearing
};

// A spring as a Qt Quick animation: its settle time as the duration and its step response as
// the easing curve (which overshoots where the spring does).
class MotionCurve {
    Q_GADGET
    Q_PROPERTY(int duration MEMBER duration CONSTANT)
    Q_PROPERTY(QEasingCurve easing MEMBER easing CONSTANT)
public:
    int duration = 0; // milliseconds
    QEasingCurve easing;
};

class MotionCurves : public QObject {
    Q_OBJECT
    Q_PROPERTY(brixol::MotionCurve snappy READ snappy CONSTANT)
    Q_PROPERTY(brixol::MotionCurve quick READ quick CONSTANT)
    Q_PROPERTY(brixol::MotionCurve smooth READ smooth CONSTANT)
    Q_PROPERTY(brixol::MotionCurve bouncy READ bouncy CONSTANT)
public:
    using QObject::QObject;
    static MotionCurve snappy();
    static MotionCurve quick();
    static MotionCurve smooth();
    static MotionCurve bouncy();
};

} // namespace brixol
