#pragma once

// Tidying of finished pen strokes: a stroke's points in, a clean line, ellipse or polygon out (or
// nothing, and the stroke stays as drawn). Pure geometry in any one coordinate system; nothing
// depends on the direction of the y axis and nothing is remembered between calls.

#include "core/Geometry.h"

#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace brixol {

// A recognised shape. The overlay draws `path()` and scales the new layer about `center()`.
struct SmartShape {
    struct Line {
        Point from;
        Point to;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // The ellipse inscribed in the rectangle; a circle when the rectangle is a square.
    struct Ellipse {
        Rect rect;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    // A closed polygon through the points in order.
    struct Polygon {
        std::vector<Point> points;
        friend bool operator==(const Polygon&, const Polygon&) = default;
    };

    // One step of a path, kept free of any drawing library: the renderer replays the steps in
    // order (QPainterPath::moveTo, lineTo, addEllipse, closeSubpath).
    struct PathElement {
        enum class Kind { MoveTo, LineTo, AddEllipse, CloseSubpath };
        Kind kind = Kind::MoveTo;
        Point point; // MoveTo, LineTo
        Rect rect;   // AddEllipse
        friend bool operator==(const PathElement&, const PathElement&) = default;
    };
    using Path = std::vector<PathElement>;

    std::variant<Line, Ellipse, Polygon> shape;

    // Line: move to `from`, line to `to`. Ellipse: the ellipse inscribed in the rectangle.
    // Polygon: move to the first point, a line to each further point, then close the subpath.
    Path path() const;

    // Line: the midpoint. Ellipse: the rectangle's centre. Polygon: the mean of the points.
    Point center() const;

    friend bool operator==(const SmartShape&, const SmartShape&) = default;
};

// A namespace of pure functions; a class only so that the helpers below can stay private.
class SmartInk {
public:
    SmartInk() = delete;

    // The shape a finished stroke (its points in drawing order) should become, or nothing.
    static std::optional<SmartShape> recognize(std::span<const Point> points);

    // The corner points of the stroke taken as a closed loop, `eps` being the tolerance in points
    // of the simplification that finds them.
    static std::vector<Point> cornersOf(std::span<const Point> points, double eps);

    static double dist(Point a, Point b);

private:
    friend class SmartInkTest;

    // Ramer-Douglas-Peucker with tolerance `eps`. Works on index ranges with an explicit stack,
    // since a long stroke has thousands of points.
    static std::vector<Point> simplify(std::span<const Point> points, double eps);

    // The ellipse of `rect`, made a circle when the rectangle is nearly square.
    static SmartShape ellipse(const Rect& rect);
};

} // namespace brixol
