#include "core/SmartInk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace brixol {

namespace {

template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// Lengths are in points, angles in degrees, the rest plain ratios.
constexpr std::size_t minPoints = 8;
constexpr double minSize = 24;         // a tick mark or a dot is left alone
constexpr double straightRatio = 0.93; // end gap over path length above which a stroke is a line
constexpr double closedGap = 0.3;      // end gap, as a share of the size, below which a loop closes
constexpr double closedLength = 2.2;   // path length, as a multiple of the size, a loop must exceed
constexpr double minHalfAxis = 6;      // thinner loops are too flat to be any shape
constexpr double ellipseError = 0.085; // mean radial error of a clean ellipse
constexpr double looseEllipseError = 0.14;
constexpr double cornerTolerance = 0.08; // share of the bounding box's diagonal
constexpr double axisTolerance = 16;     // degrees a rectangle's side may lean
constexpr double circleRatio = 0.18;     // relative difference of the sides below which an ellipse is a circle
constexpr double minTurn = 28;           // degrees; a gentler bend is not a corner
constexpr double minCornerGap = 0.6;     // share of the corner tolerance

double degrees(Point from, Point to)
{
    return std::atan2(to.y - from.y, to.x - from.x) * 180 / std::numbers::pi;
}

bool finite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

SmartShape::Path SmartShape::path() const
{
    using Kind = PathElement::Kind;
    return std::visit(Overloaded{
                          [](const Line& l) -> Path {
                              return {{Kind::MoveTo, l.from, {}}, {Kind::LineTo, l.to, {}}};
                          },
                          [](const Ellipse& e) -> Path {
                              return {{Kind::AddEllipse, {}, e.rect}};
                          },
                          [](const Polygon& p) -> Path {
                              Path out;
                              if (p.points.empty())
                                  return out;
                              out.reserve(p.points.size() + 1);
                              out.push_back({Kind::MoveTo, p.points.front(), {}});
                              for (std::size_t i = 1; i < p.points.size(); ++i)
                                  out.push_back({Kind::LineTo, p.points[i], {}});
                              out.push_back({Kind::CloseSubpath, {}, {}});
                              return out;
                          },
                      },
                      shape);
}

Point SmartShape::center() const
{
    return std::visit(Overloaded{
                          [](const Line& l) {
                              return Point{(l.from.x + l.to.x) / 2, (l.from.y + l.to.y) / 2};
                          },
                          [](const Ellipse& e) { return e.rect.center(); },
                          [](const Polygon& p) {
                              if (p.points.empty())
                                  return Point{};
                              Point sum;
                              for (const Point& q : p.points)
                                  sum = sum + q;
                              return sum * (1.0 / static_cast<double>(p.points.size()));
                          },
                      },
                      shape);
}

double SmartInk::dist(Point a, Point b)
{
    return distance(a, b);
}

std::optional<SmartShape> SmartInk::recognize(std::span<const Point> points)
{
    const std::size_t n = points.size();
    if (n < minPoints)
        return std::nullopt;
    // Pointer events never carry these; a caller that does has no stroke to tidy.
    if (!std::all_of(points.begin(), points.end(), finite))
        return std::nullopt;

    const Rect box = boundingRect(points);
    const double size = std::max(box.width, box.height);
    if (size <= minSize)
        return std::nullopt;

    double length = 0;
    for (std::size_t i = 1; i < n; ++i)
        length += dist(points[i - 1], points[i]);
    const double gap = dist(points.front(), points.back());

    if (gap / length > straightRatio)
        return SmartShape{SmartShape::Line{points.front(), points.back()}};

    if (gap < closedGap * size && length > closedLength * size) {
        const double cx = box.midX(), cy = box.midY();
        const double rx = box.width / 2, ry = box.height / 2;
        if (std::min(rx, ry) <= minHalfAxis)
            return std::nullopt;

        double error = 0;
        for (const Point& p : points)
            error += std::abs(std::hypot((p.x - cx) / rx, (p.y - cy) / ry) - 1);
        error /= static_cast<double>(n);
        if (error < ellipseError)
            return ellipse(box);

        std::vector<Point> corners = cornersOf(points, cornerTolerance * std::hypot(box.width, box.height));
        if (corners.size() == 4) {
            bool upright = true;
            for (std::size_t i = 0; i < 4; ++i) {
                const double a = std::abs(degrees(corners[i], corners[(i + 1) % 4]));
                const double lean = std::min({a, std::abs(a - 90), std::abs(a - 180)});
                upright = upright && lean < axisTolerance;
            }
            if (upright)
                return SmartShape{SmartShape::Polygon{{{box.minX(), box.minY()},
                                                       {box.maxX(), box.minY()},
                                                       {box.maxX(), box.maxY()},
                                                       {box.minX(), box.maxY()}}}};
            return SmartShape{SmartShape::Polygon{std::move(corners)}};
        }
        if (corners.size() == 3)
            return SmartShape{SmartShape::Polygon{std::move(corners)}};
        if (error < looseEllipseError)
            return ellipse(box);
        return std::nullopt;
    }

    return std::nullopt;
}

std::vector<Point> SmartInk::cornersOf(std::span<const Point> points, double eps)
{
    if (points.empty())
        return {};

    std::vector<Point> closed(points.begin(), points.end());
    closed.push_back(points.front());
    std::vector<Point> pts = simplify(closed, eps);
    pts.pop_back();
    if (pts.size() <= 3)
        return pts;

    // Drop the gentlest bend (or a point crowding its predecessor) one at a time, rescanning
    // after each removal, until only real corners are left.
    const double minGap = minCornerGap * eps;
    while (pts.size() > 3) {
        const std::size_t m = pts.size();
        bool removed = false;
        for (std::size_t i = 0; i < m; ++i) {
            const Point prev = pts[(i + m - 1) % m];
            const Point next = pts[(i + 1) % m];
            double turn = std::abs(degrees(pts[i], next) - degrees(prev, pts[i]));
            if (turn > 180)
                turn = 360 - turn;
            if (turn < minTurn || dist(pts[i], prev) < minGap) {
                pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
                break;
            }
        }
        if (!removed)
            break;
    }
    return pts;
}

std::vector<Point> SmartInk::simplify(std::span<const Point> points, double eps)
{
    const std::size_t n = points.size();
    if (n < 3)
        return {points.begin(), points.end()};

    // Each range [first, last] is decided on its own, so the ranges can be taken in any order and
    // the kept points read off in index order at the end; the result is that of the recursive
    // formulation without its depth.
    std::vector<bool> keep(n, false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, n - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2)
            continue;

        const Point a = points[first];
        const Point z = points[last];
        const double chord = dist(a, z);
        double farthest = 0;
        std::size_t k = first + 1;
        for (std::size_t i = first + 1; i < last; ++i) {
            const Point p = points[i];
            // A closed range has no line to measure from; the distance from its start takes
            // its place, so the loop splits at the point farthest from where it began.
            const double d =
                chord < 0.001 ? dist(p, a) : std::abs((a.y - p.y) * (z.x - a.x) - (a.x - p.x) * (z.y - a.y)) / chord;
            if (d > farthest) {
                farthest = d;
                k = i;
            }
        }
        if (farthest > eps) {
            keep[k] = true;
            ranges.emplace_back(first, k);
            ranges.emplace_back(k, last);
        }
    }

    std::vector<Point> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            out.push_back(points[i]);
    return out;
}

SmartShape SmartInk::ellipse(const Rect& rect)
{
    const double w = rect.width;
    const double h = rect.height;
    if (std::abs(w - h) / std::max(w, h) < circleRatio) {
        const double side = (w + h) / 2;
        return SmartShape{SmartShape::Ellipse{{rect.midX() - side / 2, rect.midY() - side / 2, side, side}}};
    }
    return SmartShape{SmartShape::Ellipse{rect}};
}

} // namespace brixol
