#pragma once

// Points and rectangles in the program's global convention: points, y upwards, origin at the
// bottom-left corner of the primary screen. Plain values, no Qt.

#include <algorithm>
#include <cmath>
#include <iterator>

namespace brixol {

struct Point {
    double x = 0;
    double y = 0;

    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
    friend bool operator==(Point a, Point b) = default;
};

inline double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(Size a, Size b) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return !(width > 0 && height > 0); }
    // Grown by `d` on every side.
    Rect outset(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }

    // Half-open: a point on the maximum edge lies outside, so neighbouring screens never both
    // claim the pointer.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    Rect intersected(const Rect& o) const
    {
        const double x0 = std::max(minX(), o.minX());
        const double y0 = std::max(minY(), o.minY());
        const double x1 = std::min(maxX(), o.maxX());
        const double y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }

    friend bool operator==(const Rect& a, const Rect& b) = default;
};

// The smallest rectangle holding every point; empty for no points.
template <class Points> Rect boundingRect(const Points& points)
{
    if (std::begin(points) == std::end(points))
        return {};
    const Point first = *std::begin(points);
    double minX = first.x, maxX = first.x, minY = first.y, maxY = first.y;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace brixol
