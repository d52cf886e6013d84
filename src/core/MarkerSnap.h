#pragma once

// Where a marker stroke dragged across text becomes marks: which words of which recognised lines
// it passed over. Plain geometry in view points, y upwards.

#include "core/Geometry.h"

#include <optional>
#include <vector>

namespace brixol {

// A recognised line as the snapping needs it: its box and its words' boxes, normalised to the
// searched area (origin at the bottom left).
struct TextLineBoxes {
    Rect box;
    std::vector<Rect> words;
};

struct MarkerSnap {
    std::vector<Rect> rects; // one per line crossed, in the order of the lines
    bool fromRight = false;  // drawn from right to left: the marks grow from their right edges
};

namespace markerSnap {

constexpr double growX = 60;       // the area searched beside the stroke
constexpr double growY = 36;       // and above and below it
constexpr double minArea = 10;     // an area this narrow or low is not searched
constexpr double bandGrow = 0.35;  // of a line's height, above and below: points that count as on it
constexpr double minSpan = 6;      // the stroke must run further than this along a line
constexpr double wordSlack = 6;    // a word counts when its middle lies this close to the stroke
constexpr double minMarkWidth = 4; // narrower marks are dropped

// The part of the view to read: the stroke's box grown, within `bounds`; nothing for fewer than two
// points or an area too small to hold text.
std::optional<Rect> searchArea(const std::vector<Point>& points, const Rect& bounds);

// A normalised box mapped into `area`.
Rect mapped(const Rect& normalisedBox, const Rect& area);

// The marks for a stroke through `points` over the lines read in `area`.
MarkerSnap snap(const std::vector<Point>& points, const Rect& area, const std::vector<TextLineBoxes>& lines);

} // namespace markerSnap

} // namespace brixol
