#include "core/MarkerSnap.h"

#include <algorithm>

namespace brixol::markerSnap {

std::optional<Rect> searchArea(const std::vector<Point>& points, const Rect& bounds)
{
    if (points.size() < 2)
        return std::nullopt;
    const Rect box = boundingRect(points);
    const Rect grown{box.x - growX, box.y - growY, box.width + 2 * growX, box.height + 2 * growY};
    const Rect area = grown.intersected(bounds);
    if (!(area.width > minArea) || !(area.height > minArea))
        return std::nullopt;
    return area;
}

Rect mapped(const Rect& b, const Rect& area)
{
    return {area.x + b.x * area.width, area.y + b.y * area.height, b.width * area.width, b.height * area.height};
}

MarkerSnap snap(const std::vector<Point>& points, const Rect& area, const std::vector<TextLineBoxes>& lines)
{
    MarkerSnap out;
    if (points.size() < 2)
        return out;
    for (const TextLineBoxes& line : lines) {
        const Rect r = mapped(line.box, area);
        const double low = r.minY() - bandGrow * r.height;
        const double high = r.maxY() + bandGrow * r.height;
        int hits = 0;
        double minX = 0, maxX = 0;
        for (const Point& p : points) {
            if (p.y < low || p.y > high)
                continue;
            minX = hits ? std::min(minX, p.x) : p.x;
            maxX = hits ? std::max(maxX, p.x) : p.x;
            ++hits;
        }
        if (hits < 2 || !(maxX - minX > minSpan))
            continue;
        std::optional<Rect> marked;
        for (const Rect& word : line.words) {
            const Rect w = mapped(word, area);
            if (w.midX() < minX - wordSlack || w.midX() > maxX + wordSlack)
                continue;
            const Rect piece{w.minX(), r.minY(), w.width, r.height};
            if (!marked) {
                marked = piece;
            } else {
                const double x0 = std::min(marked->minX(), piece.minX());
                const double x1 = std::max(marked->maxX(), piece.maxX());
                marked = Rect{x0, r.minY(), x1 - x0, r.height};
            }
        }
        if (!marked) {
            // No word under the stroke: its own extent along the line, signed, so that a line lying
            // wholly to one side of the stroke gives nothing rather than the gap beside it.
            const double x = std::max(r.minX(), minX);
            marked = Rect{x, r.minY(), std::min(r.maxX(), maxX) - x, r.height};
        }
        if (marked->width > minMarkWidth)
            out.rects.push_back(*marked);
    }
    out.fromRight = points.front().x > points.back().x;
    return out;
}

} // namespace brixol::markerSnap
