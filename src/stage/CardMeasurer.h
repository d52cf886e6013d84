#pragma once

#include "stage/StageFit.h"

#include <QFont>

namespace brixol {

// The card's text as Qt lays it out: the interface font's black face, lines 16 points apart,
// centred, in the direction of the text.
class CardMeasurer final : public TextMeasurer {
public:
    Size measure(const QString& text, double size, double width) const override;

    static QFont font(double size);
    // From one line's top to the next: the font's own line height plus the gap.
    static double linePitch(double size);
};

} // namespace brixol
