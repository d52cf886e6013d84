#pragma once

#include <QObject>

namespace brixol {

// The decisions of the shared controls (tab strips, sliders), for every view that uses them: the
// views only draw what these give.
class Kit : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The tab a strip of `count` tabs marks for `selection`: none (-1) for an index outside it.
    static int markedTab(int selection, int count);

    // Where `value` lies between `lower` and `upper`, 0 at the lower bound and 1 at the upper,
    // not clamped: a stored value outside the range is drawn outside the track. 0 for a value
    // that is not finite or a range that is empty.
    static double sliderFraction(double value, double lower, double upper);

    // The value a press at `x` gives on a slider `width` wide whose track leaves 9 points at
    // each end: continuous, clamped to the range.
    static double sliderValue(double x, double width, double lower, double upper);

    static constexpr double sliderInset = 9;

    // The same, for the views.
    Q_INVOKABLE int marked(int selection, int count) const { return markedTab(selection, count); }
    Q_INVOKABLE double fraction(double value, double lower, double upper) const
    {
        return sliderFraction(value, lower, upper);
    }
    Q_INVOKABLE double valueAt(double x, double width, double lower, double upper) const
    {
        return sliderValue(x, width, lower, upper);
    }
};

} // namespace brixol
