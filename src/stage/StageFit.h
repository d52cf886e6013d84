#pragma once

#include "core/Geometry.h"

#include <QString>

namespace brixol {

// Measures a text as the card lays it out: wrapped at `width`, every line centred, at `size`.
// Returns the laid-out width (the widest line) and height.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual Size measure(const QString& text, double size, double width) const = 0;
};

// How the stage's card shows a text on a screen of `screen` size.
struct StageFit {
    QString text; // the text as shown: whole, or cut with an ellipsis when it fits at no size
    double size = 0;
    Size card;    // the card, text insets included
    Size textBox; // the text inside it
};

struct StageLayout {
    static constexpr double largest = 88;
    static constexpr double smallest = 22; // a quarter of the largest
    static constexpr double sideInset = 56;
    static constexpr double topInset = 44;
    static constexpr double lineGap = 16;
    static constexpr double maxWidthShare = 0.74;
    static constexpr double maxHeightShare = 0.66;
    static constexpr int maxGraphemes = 400;
};

// The largest whole size in [22, 88] at which the text fits the card of at most 74 % × 66 % of
// the screen; at 22 a text that still does not fit is cut. The card hugs a short text.
StageFit fitStage(const QString& text, Size screen, const TextMeasurer& measure);

// The text with Unicode white space trimmed from both ends, then its first `limit` user-perceived
// characters (grapheme clusters, so a letter keeps its harakat).
QString stageText(const QString& text, int limit = StageLayout::maxGraphemes);

} // namespace brixol
