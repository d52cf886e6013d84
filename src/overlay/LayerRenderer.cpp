#include "overlay/LayerRenderer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

namespace brixol {

namespace {

// Joins of strokes reach out at most this many half widths (Qt's pen default is 2; the overlay's
// strokes use round joins anyway).
constexpr double miterLimit = 4;
// Two dirty rectangles closer than this (in square pixels of waste) are painted as one.
constexpr int joinSlack = 64 * 64;

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    void add(int v) { add(std::uint64_t(std::int64_t(v))); }
    void add(const QTransform& t)
    {
        add(t.m11());
        add(t.m12());
        add(t.m21());
        add(t.m22());
        add(t.dx());
        add(t.dy());
    }
    void add(const QRect& r)
    {
        add(r.x());
        add(r.y());
        add(r.width());
        add(r.height());
    }
};

// A union that keeps zero-sized extents (a dot is a zero-length path whose caps still draw).
struct Extent {
    std::optional<QRectF> r;
    void add(const QRectF& x)
    {
        if (!r) {
            r = x;
            return;
        }
        const double x0 = std::min(r->left(), x.left());
        const double y0 = std::min(r->top(), x.top());
        const double x1 = std::max(r->right(), x.right());
        const double y1 = std::max(r->bottom(), x.bottom());
        r = QRectF(x0, y0, x1 - x0, y1 - y0);
    }
};

bool visible(const QColor& c)
{
    return c.isValid() && c.alpha() > 0;
}

// What the layer draws itself, in its own points, and in how many separate parts (several parts
// under a partial opacity must be composed before they fade, or their overlaps show).
// What a shape layer draws, apart from its path.
std::uint64_t shapeStyle(const ShapeLayer& s)
{
    Hash h;
    h.add(std::uint64_t(s.fillColor().rgba64()));
    h.add(std::uint64_t(s.strokeColor().rgba64()));
    h.add(s.lineWidth());
    h.add(int(s.lineCap()));
    h.add(int(s.lineJoin()));
    h.add(int(s.evenOddFill()));
    h.add(std::uint64_t(s.backgroundColor().rgba64()));
    h.add(std::uint64_t(s.contents().cacheKey()));
    return h.h;
}

// The subpaths of a path, as runs of elements from one move to the next.
std::vector<std::pair<int, int>> subpaths(const QPainterPath& path)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < path.elementCount(); ++i)
        if (path.elementAt(i).isMoveTo() || runs.empty())
            runs.push_back({i, i + 1});
        else
            runs.back().second = i + 1;
    return runs;
}

QRectF runBounds(const QPainterPath& path, std::pair<int, int> run)
{
    qreal x0 = path.elementAt(run.first).x, x1 = x0, y0 = path.elementAt(run.first).y, y1 = y0;
    for (int i = run.first; i < run.second; ++i) {
        const auto e = path.elementAt(i);
        x0 = std::min(x0, e.x);
        x1 = std::max(x1, e.x);
        y0 = std::min(y0, e.y);
        y1 = std::max(y1, e.y);
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

bool sameRun(const QPainterPath& a, std::pair<int, int> ra, const QPainterPath& b, std::pair<int, int> rb)
{
    if (ra.second - ra.first != rb.second - rb.first)
        return false;
    for (int i = 0; i < ra.second - ra.first; ++i) {
        const auto ea = a.elementAt(ra.first + i);
        const auto eb = b.elementAt(rb.first + i);
        if (ea.type != eb.type || ea.x != eb.x || ea.y != eb.y)
            return false;
    }
    return true;
}

// Where a change of path shows, when nothing else about the layer changed: only inside the
// subpaths that differ (with either fill rule a subpath's part of the fill, and its stroke, stay
// within its own bounds). The spotlight moves its hole 120 times a second over a screen-sized
// shape; this keeps that from repainting the whole screen. Local units, y up.
std::vector<QRectF> pathChange(const QPainterPath& before, const QPainterPath& after)
{
    const auto a = subpaths(before);
    const auto b = subpaths(after);
    std::vector<QRectF> out;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const bool inA = i < a.size(), inB = i < b.size();
        if (inA && inB && sameRun(before, a[i], after, b[i]))
            continue;
        if (inA)
            out.push_back(runBounds(before, a[i]));
        if (inB)
            out.push_back(runBounds(after, b[i]));
    }
    return out;
}

// Whether a subpath is a rectangle along the axes (what QPainterPath::addRect makes): four
// corners, each reached from the last along one axis, and perhaps a closing line back.
bool isRectangle(const QPainterPath& path, std::pair<int, int> run)
{
    const int n = run.second - run.first;
    if (n != 4 && n != 5)
        return false;
    const QRectF b = runBounds(path, run);
    int corners = 0;
    for (int i = run.first; i < run.second; ++i) {
        const auto e = path.elementAt(i);
        if (!(e.isMoveTo() || e.isLineTo()) || (e.x != b.left() && e.x != b.right()) ||
            (e.y != b.top() && e.y != b.bottom()))
            return false;
        corners |= 1 << ((e.x == b.right() ? 1 : 0) + (e.y == b.bottom() ? 2 : 0));
        if (i > run.first) {
            const auto last = path.elementAt(i - 1);
            if ((e.x != last.x) == (e.y != last.y))
                return false;
        }
    }
    const auto first = path.elementAt(run.first);
    const auto end = path.elementAt(run.second - 1);
    return corners == 0b1111 && (n == 4 || (end.x == first.x && end.y == first.y));
}

// The rows a plain fill covers at once. Qt's raster engine hands a fill of about 96 rows or more
// to its thread pool and waits for it, which costs more than the fill.
constexpr int fillBand = 64;

std::pair<Extent, int> ownExtent(const Layer& l)
{
    Extent e;
    int parts = 0;
    const Rect& b = l.bounds();
    const QRectF bounds(b.x, b.y, b.width, b.height);
    if (visible(l.backgroundColor()) && !l.bounds().isEmpty()) {
        e.add(bounds);
        ++parts;
    }
    if (!l.contents().isNull() && !l.bounds().isEmpty()) {
        e.add(bounds);
        ++parts;
    }
    if (l.kind() == Layer::Kind::shape) {
        const auto& s = static_cast<const ShapeLayer&>(l);
        if (s.path().elementCount() > 0) {
            const QRectF pb = s.pathBounds();
            if (visible(s.fillColor())) {
                e.add(pb);
                ++parts;
            }
            if (visible(s.strokeColor()) && s.lineWidth() > 0) {
                double pad = s.lineWidth() / 2;
                if (s.lineJoin() == LineJoin::miter)
                    pad *= miterLimit;
                if (s.lineCap() == LineCap::square)
                    pad = std::max(pad, s.lineWidth() / 2 * std::numbers::sqrt2);
                e.add(pb.adjusted(-pad, -pad, pad, pad));
                ++parts;
            }
        }
    }
    return {e, parts};
}

double deviceScale(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// The box widths whose three passes approximate a Gaussian of deviation sigma.
std::array<int, 3> boxesFor(double sigma)
{
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? wl : wu;
    return sizes;
}

// Box blurs with zero beyond the edges; the running sums are divided by a fixed-point reciprocal.
void blurRows(std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& tmp, int w, int h, int radius)
{
    const int width = 2 * radius + 1;
    const std::uint32_t mul = (1u << 16) / std::uint32_t(width);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = a.data() + std::size_t(y) * w;
        std::uint8_t* out = tmp.data() + std::size_t(y) * w;
        std::uint32_t sum = 0;
        for (int i = 0; i < std::min(radius, w); ++i)
            sum += in[i];
        for (int x = 0; x < w; ++x) {
            if (x + radius < w)
                sum += in[x + radius];
            if (x - radius - 1 >= 0)
                sum -= in[x - radius - 1];
            out[x] = std::uint8_t(std::min<std::uint32_t>((sum * mul + (1u << 15)) >> 16, 255));
        }
    }
}

// Columns a whole row at a time, so memory is read in order.
void blurColumns(std::vector<std::uint8_t>& tmp, std::vector<std::uint8_t>& a, int w, int h, int radius)
{
    const int width = 2 * radius + 1;
    const std::uint32_t mul = (1u << 16) / std::uint32_t(width);
    std::vector<std::uint32_t> sum(std::size_t(w), 0);
    const auto row = [&](int y) { return tmp.data() + std::size_t(y) * w; };
    for (int y = 0; y < std::min(radius, h); ++y)
        for (int x = 0; x < w; ++x)
            sum[x] += row(y)[x];
    for (int y = 0; y < h; ++y) {
        if (y + radius < h) {
            const std::uint8_t* add = row(y + radius);
            for (int x = 0; x < w; ++x)
                sum[x] += add[x];
        }
        if (y - radius - 1 >= 0) {
            const std::uint8_t* sub = row(y - radius - 1);
            for (int x = 0; x < w; ++x)
                sum[x] -= sub[x];
        }
        std::uint8_t* out = a.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = std::uint8_t(std::min<std::uint32_t>((sum[x] * mul + (1u << 15)) >> 16, 255));
    }
}

// The shadow of `content`: its alpha moved by `offset`, blurred, in `color`.
QImage shadowOf(const QImage& content, QPoint offset, double sigma, QColor color)
{
    const int w = content.width();
    const int h = content.height();
    std::vector<std::uint8_t> a(std::size_t(w) * h, 0);
    const int x0 = std::max(0, offset.x());
    const int x1 = std::min(w, w + offset.x());
    for (int y = std::max(0, offset.y()); y < std::min(h, h + offset.y()); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(content.constScanLine(y - offset.y()));
        std::uint8_t* out = a.data() + std::size_t(y) * w;
        for (int x = x0; x < x1; ++x)
            out[x] = std::uint8_t(qAlpha(line[x - offset.x()]));
    }
    if (sigma >= 0.3) {
        std::vector<std::uint8_t> tmp(a.size());
        for (int size : boxesFor(sigma)) {
            const int r = (size - 1) / 2;
            if (r == 0)
                continue;
            blurRows(a, tmp, w, h, r);
            blurColumns(tmp, a, w, h, r);
        }
    }
    // Premultiplied colour for every alpha, looked up instead of computed per pixel.
    std::array<QRgb, 256> shade{};
    for (int i = 0; i < 256; ++i)
        shade[i] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), int(std::lround(i * color.alphaF()))));
    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const std::uint8_t* in = a.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = shade[in[x]];
    }
    return shadow;
}

// Dirty rectangles from a region, with neighbours joined where that wastes little: a region of
// many slivers costs a tree walk each.
template <class Rects> std::vector<QRect> joinRects(const Rects& rects)
{
    std::vector<QRect> out;
    const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    for (QRect r : rects) {
        if (r.isEmpty())
            continue;
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = out.begin(); it != out.end(); ++it) {
                const QRect u = r | *it;
                if (area(u) <= area(r) + area(*it) + joinSlack) {
                    r = u;
                    out.erase(it);
                    merged = true;
                    break;
                }
            }
        }
        out.push_back(r);
    }
    return out;
}

// The segments of a shape's path whose control points come near `area`. Qt strokes a whole path
// even when only a sliver of it is inside the clip, and a long stroke with round joins costs a
// millisecond; the segments left out are farther from the area than the pen reaches, so the
// picture is the same. Runs of segments far from the area are passed over whole: a stroke being
// drawn is long, and only its end is repainted.
QPainterPath segmentsNear(const ShapeLayer& shape, const QRectF& area)
{
    const QPainterPath& path = shape.path();
    QPainterPath out;
    out.setFillRule(path.fillRule());
    QPointF last;
    bool open = false;
    const int n = path.elementCount();
    // A little slack, so that rounding in a run's bounds never leaves out a segment that touches.
    const QRectF wide = area.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    int i = 0;
    for (const ShapeLayer::PathRun& run : shape.pathRuns()) {
        const QRectF& b = run.controlBounds;
        if (b.right() < wide.left() || b.left() > wide.right() || b.bottom() < wide.top() || b.top() > wide.bottom()) {
            last = path.elementAt(run.end - 1);
            open = false;
            i = run.end;
            continue;
        }
        for (; i < run.end && i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                last = e;
                open = false;
                continue;
            }
            const bool curve = e.isCurveTo() && i + 2 < n;
            const QPointF end = curve ? QPointF(path.elementAt(i + 2)) : QPointF(e);
            double x0 = std::min(last.x(), end.x());
            double x1 = std::max(last.x(), end.x());
            double y0 = std::min(last.y(), end.y());
            double y1 = std::max(last.y(), end.y());
            if (curve) {
                for (int k = 0; k < 2; ++k) {
                    const QPointF c = path.elementAt(i + k);
                    x0 = std::min(x0, c.x());
                    x1 = std::max(x1, c.x());
                    y0 = std::min(y0, c.y());
                    y1 = std::max(y1, c.y());
                }
            }
            const bool near = x1 >= area.left() && x0 <= area.right() && y1 >= area.top() && y0 <= area.bottom();
            if (near) {
                if (!open)
                    out.moveTo(last);
                open = true;
                if (curve)
                    out.cubicTo(path.elementAt(i), path.elementAt(i + 1), end);
                else
                    out.lineTo(end);
            } else {
                open = false;
            }
            last = end;
            if (curve)
                i += 2;
        }
    }
    return out;
}

} // namespace

LayerRenderer::LayerRenderer(const Clock& clock) : clock_(clock) {}

void LayerRenderer::setTarget(QSize pixels, double devicePixelRatio)
{
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    if (pixels == target_ && dpr == dpr_)
        return;
    target_ = pixels;
    dpr_ = dpr;
    full_ = true;
    rasters_.clear();
    rasterBytes_ = 0;
}

QRect LayerRenderer::deviceRect(const QTransform& t, const QRectF& local) const
{
    // A pixel more on every side for antialiasing, which reaches half a pixel out.
    return t.mapRect(local).toAlignedRect().adjusted(-1, -1, 1, 1);
}

LayerRenderer::Walked LayerRenderer::walk(const Layer& l, const QTransform& parent, double parentOpacity, int& order,
                                          std::vector<QRect>& dirty)
{
    Walked w;
    if (l.isHidden())
        return w;
    const Presentation pres = l.presentation(now_);
    animating_ = animating_ || l.hasAnimations();
    if (!(pres.opacity > 0))
        return w;
    const Rect& b = l.bounds();
    const double ax = b.x + l.anchorPoint().x * b.width;
    const double ay = b.y + l.anchorPoint().y * b.height;
    const QTransform local(pres.scaleX, 0, 0, pres.scaleY, l.position().x - pres.scaleX * ax,
                           l.position().y - pres.scaleY * ay);
    const QTransform global = local * parent;
    const double opacity = parentOpacity * pres.opacity;
    const int paintOrder = order++;

    const auto [extent, parts] = ownExtent(l);
    QRect own = extent.r ? deviceRect(global, *extent.r) : QRect();
    QRect subtree = own;
    Hash children;
    bool childShown = false;
    for (const auto& child : l.sublayers()) {
        const Walked cw = walk(*child, global, opacity, order, dirty);
        if (!cw.visible)
            continue;
        childShown = true;
        subtree |= cw.subtreeUnclipped;
        children.add(cw.key);
    }
    Hash inner;
    inner.add(l.id());
    inner.add(l.contentRevision());
    inner.add(children.h);

    const bool shadowed = l.hasShadow() && !subtree.isEmpty();
    if (shadowed) {
        const double sigma = l.shadowRadius() * deviceScale(global) / 2;
        const int reach = int(std::ceil(3 * sigma)) + 1;
        const QPointF shift = global.map(QPointF(l.shadowOffset().x, l.shadowOffset().y)) - global.map(QPointF(0, 0));
        const QRect shadow = subtree.translated(shift.toPoint()).adjusted(-reach, -reach, reach, reach);
        own = subtree | shadow;
        subtree = own;
    }

    Hash frameKey;
    frameKey.add(global);
    frameKey.add(opacity);
    frameKey.add(paintOrder);
    frameKey.add(shadowed ? children.h : 0);
    frameKey.add(int(shadowed));
    Hash key;
    key.add(l.contentRevision());
    key.add(frameKey.h);
    key.add(shadowed ? inner.h : 0);

    const QRect targetRect(QPoint(0, 0), target_);
    const QRect ownClipped = own & targetRect;
    Record& rec = records_[l.id()];
    const auto* shape = l.kind() == Layer::Kind::shape ? static_cast<const ShapeLayer*>(&l) : nullptr;
    const std::uint64_t style = shape ? shapeStyle(*shape) : 0;
    // A stroke being drawn changes only at its end: only that part is repainted, not the whole
    // stroke with its shadow. A fill could change anywhere, since a path closes to its start.
    std::optional<Rect> damage;
    if (rec.frame != 0 && rec.key != key.h && rec.frameKey == frameKey.h && l.kind() == Layer::Kind::shape &&
        !visible(static_cast<const ShapeLayer&>(l).fillColor()))
        damage = l.contentDamageSince(rec.contentRevision);
    if (rec.frame == 0) {
        dirty.push_back(ownClipped);
    } else if (damage) {
        dirty.push_back(partialDirty(l, global, *damage, shadowed) & targetRect);
    } else if (rec.key != key.h || rec.own != ownClipped) {
        const bool onlyThePath = shape && !shadowed && !rec.shadowed && rec.own == ownClipped && rec.global == global &&
                                 rec.opacity == pres.opacity && rec.order == paintOrder && rec.style == style;
        if (onlyThePath) {
            // Half the line width for the stroke, and a pixel for the antialiased edge.
            const double margin = shape->lineWidth() * deviceScale(global) / 2 + 2;
            for (const QRectF& r : pathChange(rec.path, shape->path()))
                dirty.push_back(deviceRect(global, r).adjusted(-int(margin), -int(margin), int(margin), int(margin)) &
                                targetRect);
        } else {
            dirty.push_back(rec.own);
            dirty.push_back(ownClipped);
        }
    }
    rec.order = paintOrder;
    rec.style = style;
    if (shape)
        rec.path = shape->path();
    rec.frameKey = frameKey.h;
    rec.contentRevision = l.contentRevision();
    rec.global = global;
    rec.opacity = pres.opacity;
    rec.own = ownClipped;
    rec.ownUnclipped = own;
    rec.subtree = subtree;
    rec.key = key.h;
    rec.contentKey = inner.h;
    rec.frame = frame_;
    rec.shadowed = shadowed;
    rec.isolated = !shadowed && pres.opacity < 1 && (parts > 1 || childShown);

    Hash outer;
    outer.add(inner.h);
    outer.add(l.placementRevision());
    outer.add(pres.opacity);
    outer.add(pres.scaleX);
    outer.add(pres.scaleY);
    w.visible = true;
    w.subtreeUnclipped = subtree;
    w.key = outer.h;
    return w;
}

QRect LayerRenderer::partialDirty(const Layer& l, const QTransform& global, const Rect& local, bool shadowed) const
{
    const auto& shape = static_cast<const ShapeLayer&>(l);
    double pad = shape.lineWidth() / 2;
    if (shape.lineJoin() == LineJoin::miter)
        pad *= miterLimit;
    if (shape.lineCap() == LineCap::square)
        pad = std::max(pad, shape.lineWidth() / 2 * std::numbers::sqrt2);
    QRect r = deviceRect(global, QRectF(local.x, local.y, local.width, local.height).adjusted(-pad, -pad, pad, pad));
    if (shadowed) {
        const double sigma = l.shadowRadius() * deviceScale(global) / 2;
        const int reach = int(std::ceil(3 * sigma)) + 1;
        const QPointF shift = global.map(QPointF(l.shadowOffset().x, l.shadowOffset().y)) - global.map(QPointF(0, 0));
        r |= r.translated(shift.toPoint()).adjusted(-reach, -reach, reach, reach);
    }
    return r;
}

QRegion LayerRenderer::prepareFrame(Layer& root)
{
    now_ = clock_.now();
    settleAnimations(root, now_);
    // Nothing changed anywhere and nothing moves by itself: the last frame still stands.
    if (!full_ && !animating_ && &root == lastRoot_ && Layer::changeEpoch() == lastEpoch_)
        return {};
    lastRoot_ = &root;
    lastEpoch_ = Layer::changeEpoch();
    animating_ = false;
    ++frame_;
    std::vector<QRect> dirty;
    int order = 0;
    // The one flip: points with y upwards to pixels with y downwards.
    const QTransform base(dpr_, 0, 0, -dpr_, 0, target_.height());
    walk(root, base, 1.0, order, dirty);
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.frame == frame_) {
            ++it;
            continue;
        }
        dirty.push_back(it->second.own);
        dropRaster(it->first);
        it = records_.erase(it);
    }
    const QRect targetRect(QPoint(0, 0), target_);
    if (full_) {
        full_ = false;
        return QRegion(targetRect);
    }
    // Joined first: a region built from dozens of overlapping rectangles costs more than the walk.
    QRegion region;
    for (const QRect& r : joinRects(dirty))
        region += r & targetRect;
    return region;
}

void LayerRenderer::paint(QPainter& p, const Layer& root, const QRegion& region)
{
    lastPainted_ = joinRects(region);
    p.save();
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The painter of a high-density surface already scales points to pixels; everything here is
    // in pixels, so undo that.
    const double deviceRatio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const QTransform pixels = QTransform::fromScale(1 / deviceRatio, 1 / deviceRatio);
    for (const QRect& r : lastPainted_) {
        p.setTransform(pixels);
        p.setOpacity(1);
        p.setClipRect(r);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawTree(p, root, r, pixels, 1.0);
    }
    p.restore();
    trimRasters();
    // A hole's picture serves while it stays put or moves by whole pixels.
    std::erase_if(holes_, [this](const auto& hole) { return hole.second.used != frame_; });
}

QRegion LayerRenderer::render(Layer& root, QImage& image)
{
    setTarget(image.size(), image.devicePixelRatio());
    const QRegion region = prepareFrame(root);
    if (!region.isEmpty()) {
        QPainter p(&image);
        paint(p, root, region);
    } else {
        lastPainted_.clear();
    }
    return region;
}

void LayerRenderer::drawTree(QPainter& p, const Layer& l, const QRect& cull, const QTransform& shift, double inherited)
{
    const auto it = records_.find(l.id());
    if (it == records_.end() || it->second.frame != frame_)
        return;
    const Record& rec = it->second;
    if (!rec.subtree.intersects(cull))
        return;
    const double opacity = inherited * rec.opacity;
    if (rec.shadowed) {
        drawShadowed(p, l, rec, shift, opacity, cull);
        return;
    }
    if (rec.isolated) {
        const QRect area = rec.subtree & cull;
        if (area.isEmpty())
            return;
        QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
        {
            QPainter sp(&scratch);
            sp.setRenderHints(p.renderHints());
            const QTransform toScratch = QTransform::fromTranslate(-area.x(), -area.y());
            drawOwn(sp, l, rec.global * toScratch, 1.0, rec.global, area);
            for (const auto& child : l.sublayers())
                drawTree(sp, *child, area, toScratch, 1.0);
        }
        p.setTransform(shift);
        p.setOpacity(opacity);
        p.drawImage(area.topLeft(), scratch);
        return;
    }
    drawOwn(p, l, rec.global * shift, opacity, rec.global, cull);
    for (const auto& child : l.sublayers())
        drawTree(p, *child, cull, shift, opacity);
}

void LayerRenderer::dropRaster(std::uint64_t id)
{
    const auto it = rasters_.find(id);
    if (it == rasters_.end())
        return;
    rasterBytes_ -= it->second.image.sizeInBytes();
    rasters_.erase(it);
}

void LayerRenderer::trimRasters()
{
    // Many large shadowed strokes could each hold a screenful of pixels; past the budget the ones
    // not drawn for longest are dropped and drawn again if they are ever repainted.
    while (rasterBytes_ > rasterBudget && !rasters_.empty()) {
        auto oldest = rasters_.begin();
        for (auto it = rasters_.begin(); it != rasters_.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        if (oldest->second.used == frame_)
            break;
        dropRaster(oldest->first);
    }
}

QImage LayerRenderer::shadowedPicture(const Layer& l, const Record& rec, const QRect& area, QPainter::RenderHints hints)
{
    const double sigma = l.shadowRadius() * deviceScale(rec.global) / 2;
    QImage content(area.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        QPainter cp(&content);
        cp.setRenderHints(hints);
        const QTransform toImage = QTransform::fromTranslate(-area.x(), -area.y());
        drawOwn(cp, l, rec.global * toImage, 1.0, rec.global, area);
        for (const auto& child : l.sublayers())
            drawTree(cp, *child, area, toImage, 1.0);
    }
    const QPointF offset =
        rec.global.map(QPointF(l.shadowOffset().x, l.shadowOffset().y)) - rec.global.map(QPointF(0, 0));
    QColor color = l.shadowColor();
    color.setAlphaF(color.alphaF() * l.shadowOpacity());
    QImage picture = shadowOf(content, offset.toPoint(), sigma, color);
    QPainter sp(&picture);
    sp.drawImage(0, 0, content);
    return picture;
}

void LayerRenderer::drawShadowed(QPainter& p, const Layer& l, const Record& rec, const QTransform& shift,
                                 double opacity, const QRect& cull)
{
    // The raster is kept in pixels relative to the layer's whole-pixel position, so moving the layer
    // by whole pixels (the pointer does) reuses it; only a change inside it, a scale or a fractional
    // move draws it again.
    const QPoint whole(int(std::lround(rec.global.dx())), int(std::lround(rec.global.dy())));
    const double sigma = l.shadowRadius() * deviceScale(rec.global) / 2;
    const int reach = int(std::ceil(3 * sigma)) + 1;
    const QRect area = rec.ownUnclipped & QRect(QPoint(0, 0), target_).adjusted(-reach, -reach, reach, reach);
    if (area.isEmpty())
        return;
    const QRect relative = area.translated(-whole);
    Hash key;
    key.add(rec.contentKey);
    key.add(rec.global * QTransform::fromTranslate(-whole.x(), -whole.y()));
    key.add(relative);
    const auto cached = rasters_.find(l.id());
    const bool fresh = cached != rasters_.end() && cached->second.key == key.h && !cached->second.image.isNull();
    const QRect wanted = cull & area;
    const auto pixels = [](const QRect& r) { return qint64(r.width()) * r.height(); };
    if (!fresh && pixels(wanted) * 4 < pixels(area)) {
        // A stale raster and a small part to paint (the end of a stroke being drawn): the part is
        // composed on its own, from the content within the shadow's reach of it; the raster waits
        // for a repaint that needs most of it. The pixels are the raster's: the blur at a pixel
        // only sees content within its reach, and the content is drawn at the same whole pixels.
        if (cached != rasters_.end())
            dropRaster(l.id());
        const QPointF offset =
            rec.global.map(QPointF(l.shadowOffset().x, l.shadowOffset().y)) - rec.global.map(QPointF(0, 0));
        const int margin = reach + int(std::ceil(std::abs(offset.x()) + std::abs(offset.y())));
        const QRect source = wanted.adjusted(-margin, -margin, margin, margin) & area;
        const QImage picture = shadowedPicture(l, rec, source, p.renderHints());
        p.setTransform(shift);
        p.setOpacity(opacity);
        p.drawImage(wanted.topLeft(), picture, wanted.translated(-source.topLeft()));
        return;
    }
    Raster& raster = rasters_[l.id()];
    if (!fresh) {
        rasterBytes_ -= raster.image.sizeInBytes();
        raster.image = shadowedPicture(l, rec, area, p.renderHints());
        raster.key = key.h;
        rasterBytes_ += raster.image.sizeInBytes();
        ++rasterBuilds_;
    }
    raster.used = frame_;
    p.setTransform(shift);
    p.setOpacity(opacity);
    p.drawImage(relative.topLeft() + whole, raster.image);
}

void LayerRenderer::drawOwn(QPainter& p, const Layer& l, const QTransform& transform, double opacity,
                            const QTransform& global, const QRect& cull)
{
    const Rect& b = l.bounds();
    const QRectF bounds(b.x, b.y, b.width, b.height);
    p.setTransform(transform);
    p.setOpacity(opacity);
    const QImage& img = l.contents();
    // An opaque picture covers the whole layer: its background would never show.
    const bool opaqueImage = !img.isNull() && !img.hasAlphaChannel();
    if (visible(l.backgroundColor()) && !b.isEmpty() && !opaqueImage)
        p.fillRect(bounds, l.backgroundColor());
    if (!img.isNull() && !b.isEmpty()) {
        // Images are stored top row first; the layer's y grows upwards, so turn the image over
        // within the bounds before the flip at the root turns it back.
        const Rect& cr = l.contentsRect();
        QRectF source(cr.x * img.width(), (1 - cr.y - cr.height) * img.height(), cr.width * img.width(),
                      cr.height * img.height());
        const QTransform flipped = QTransform(1, 0, 0, -1, 0, b.y + b.maxY()) * transform;
        p.setTransform(flipped);
        // A picture shown at its own size (the zoom's frames come scaled already) is copied pixel
        // for pixel: smooth scaling of a full screen would cost a frame's time for a shift of
        // less than a pixel.
        const double sx = std::abs(flipped.m11()) * bounds.width() / source.width();
        const double sy = std::abs(flipped.m22()) * bounds.height() / source.height();
        const bool oneToOne = std::abs(sx - 1) < 0.01 && std::abs(sy - 1) < 0.01;
        p.save();
        if (oneToOne) {
            source = QRectF(source.toRect().topLeft(), bounds.size() * std::abs(flipped.m11()));
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            if (opaqueImage && opacity >= 1)
                p.setCompositionMode(QPainter::CompositionMode_Source);
        }
        p.drawImage(bounds, img, source);
        p.restore();
        p.setTransform(transform);
    }
    if (l.kind() != Layer::Kind::shape)
        return;
    const auto& s = static_cast<const ShapeLayer&>(l);
    if (s.path().elementCount() == 0)
        return;
    if (visible(s.fillColor()) && !fillHoledRect(p, s, global.inverted() * transform, global, cull)) {
        // The rasteriser walks a filled path's whole area whatever the clip: a screen-sized shape
        // repainted in a small rectangle is cut to that rectangle first.
        bool invertible = false;
        const QTransform back = global.inverted(&invertible);
        const QRectF pb = s.pathBounds();
        const QRectF area = back.mapRect(QRectF(cull)).adjusted(-2, -2, 2, 2);
        if (invertible && pb.width() * pb.height() > 4 * area.width() * area.height() && !area.contains(pb)) {
            QPainterPath window;
            window.addRect(area);
            p.fillPath(s.path().intersected(window), s.fillColor());
        } else {
            p.fillPath(s.path(), s.fillColor());
        }
    }
    if (visible(s.strokeColor()) && s.lineWidth() > 0) {
        const QRectF pb = s.pathBounds();
        if (pb.width() == 0 && pb.height() == 0 && s.lineCap() != LineCap::butt) {
            // Qt drops zero-length segments, but their caps are the dot a click draws.
            const double r = s.lineWidth() / 2;
            const QRectF cap(pb.center() - QPointF(r, r), QSizeF(2 * r, 2 * r));
            QPainterPath dot;
            if (s.lineCap() == LineCap::round)
                dot.addEllipse(cap);
            else
                dot.addRect(cap);
            p.fillPath(dot, s.strokeColor());
            return;
        }
        static constexpr Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
        static constexpr Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::RoundJoin, Qt::BevelJoin};
        QPen pen(s.strokeColor(), s.lineWidth(), Qt::SolidLine, caps[int(s.lineCap())], joins[int(s.lineJoin())]);
        pen.setMiterLimit(miterLimit);
        const double deviceWidth = s.lineWidth() * deviceScale(global);
        if (deviceWidth <= 1.5) {
            // A hairline: Qt's general stroker spends half a millisecond on a thin circle that its
            // one-pixel stroker draws in microseconds. Same ink: the alpha grows with the width.
            QColor c = s.strokeColor();
            c.setAlphaF(float(std::min(1.0, c.alphaF() * deviceWidth)));
            pen = QPen(c, 0);
            pen.setCosmetic(true);
        }
        bool invertible = false;
        const QTransform back = global.inverted(&invertible);
        const double reach = s.lineWidth() * miterLimit;
        const QRectF area = back.mapRect(QRectF(cull)).adjusted(-reach, -reach, reach, reach);
        if (invertible && s.path().elementCount() > 8 && !area.contains(pb))
            p.strokePath(segmentsNear(s, area), pen);
        else
            p.strokePath(s.path(), pen);
    }
}

bool LayerRenderer::fillHoledRect(QPainter& p, const ShapeLayer& s, const QTransform& shift, const QTransform& global,
                                  const QRect& cull)
{
    const QPainterPath& path = s.path();
    const auto runs = subpaths(path);
    if (!s.evenOddFill() || runs.empty() || !isRectangle(path, runs.front()) || global.isRotating())
        return false;
    const QRectF outer = global.mapRect(runBounds(path, runs.front()));
    const QRect targetRect(QPoint(0, 0), target_);
    // Every other subpath is a hole: the fill inside its box is drawn once into a picture. The
    // boxes must not meet, or one picture would have to show two holes.
    std::vector<std::pair<int, int>> holes;
    std::vector<QRect> boxes;
    for (auto run = runs.begin() + 1; run != runs.end(); ++run) {
        const QRect box = deviceRect(global, runBounds(path, *run)) & targetRect;
        if (box.isEmpty())
            continue;
        for (const QRect& other : boxes)
            if (other.intersects(box))
                return false;
        holes.push_back(*run);
        boxes.push_back(box);
    }
    p.setTransform(shift);
    const QPainter::RenderHints hints = p.renderHints();
    // Everywhere else the rectangle covers whole pixels but at its own edges.
    QRegion plain(cull & outer.toAlignedRect());
    for (const QRect& box : boxes)
        plain -= box;
    for (const QRect& r : plain)
        for (int y = r.top(); y <= r.bottom(); y += fillBand)
            p.fillRect(outer & QRectF(r.left(), y, r.width(), std::min(fillBand, r.bottom() + 1 - y)), s.fillColor());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect part = boxes[i] & cull;
        if (part.isEmpty())
            continue;
        // The fill in the box's pixels, keyed as Qt's rasteriser sees it (to 1/64 of a pixel): a
        // hole that moves by whole pixels keeps its picture.
        const QTransform toBox = global * QTransform::fromTranslate(-boxes[i].x(), -boxes[i].y());
        QPainterPath fill = toBox.map(pathPiece(path, holes[i].first, holes[i].second));
        fill.addRect(toBox.mapRect(runBounds(path, runs.front())) & QRectF(QPointF(0, 0), boxes[i].size()));
        fill.setFillRule(Qt::OddEvenFill);
        Hash key;
        key.add(std::uint64_t(s.fillColor().rgba64()));
        key.add(int(hints));
        key.add(QRect(QPoint(0, 0), boxes[i].size()));
        for (int j = 0; j < fill.elementCount(); ++j) {
            const auto e = fill.elementAt(j);
            key.add(int(e.type));
            key.add(std::uint64_t(std::llround(e.x * 64)));
            key.add(std::uint64_t(std::llround(e.y * 64)));
        }
        Hole& hole = holes_[key.h];
        if (hole.image.isNull()) {
            hole.image = QImage(boxes[i].size(), QImage::Format_ARGB32_Premultiplied);
            hole.image.fill(Qt::transparent);
            QPainter hp(&hole.image);
            hp.setRenderHints(hints);
            hp.fillPath(fill, s.fillColor());
        }
        hole.used = frame_;
        // Pixel for pixel. With smooth scaling asked for, Qt draws even an unscaled part of a
        // picture as a texture fill, through the thread pool again.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(part.topLeft(), hole.image, part.translated(-boxes[i].topLeft()));
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, hints.testFlag(QPainter::SmoothPixmapTransform));
    return true;
}

} // namespace brixol
