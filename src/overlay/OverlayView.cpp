#include "overlay/OverlayView.h"

#include "overlay/Magnifier.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace brixol {

namespace {

double usable(double value, double fallback)
{
    return std::isfinite(value) && value > 0 ? value : fallback;
}

QPainterPath circle(Point c, double r)
{
    QPainterPath p;
    p.addEllipse(QRectF(c.x - r, c.y - r, 2 * r, 2 * r));
    return p;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

const SpringParameters appearSpring{1, 320, 16};
const SpringParameters pressSpring{1, 320, 22};
const SpringParameters releaseSpring{1, 320, 12};
const SpringParameters locatePop{1, 260, 9};
constexpr double trailLife = 0.28;

// Ink.
constexpr double penWidth = 4.5;
constexpr double markerWidth = 20;
constexpr double arrowWidth = 5;
constexpr double rectWidth = 4;
constexpr double markerAlpha = 0.3;
constexpr double rectFillAlpha = 0.08;
constexpr double inkShadowOpacity = 0.7;
constexpr double inkShadowRadius = 1.5;
constexpr double arrowHeadless = 6; // an arrow this short or shorter has no head
constexpr double rectCorner = 12;
constexpr double tidyDelay = 0.12;
constexpr double minSelection = 6; // a selection this narrow or low is a click, and cancels
const SpringParameters snapSpring{1, 300, 15};
const SpringParameters growSpring{1, 260, 24};
constexpr double markStagger = 0.05;

Rect spanned(Point a, Point b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

QRectF qrect(const Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

QPainterPath roundedRect(const Rect& r, double rx, double ry)
{
    QPainterPath p;
    p.addRoundedRect(qrect(r), std::min(rx, r.width / 2), std::min(ry, r.height / 2));
    return p;
}

QPainterPath toPainterPath(const SmartShape::Path& steps)
{
    using Kind = SmartShape::PathElement::Kind;
    QPainterPath p;
    for (const auto& e : steps) {
        switch (e.kind) {
        case Kind::MoveTo: p.moveTo(e.point.x, e.point.y); break;
        case Kind::LineTo: p.lineTo(e.point.x, e.point.y); break;
        case Kind::AddEllipse: p.addEllipse(qrect(e.rect)); break;
        case Kind::CloseSubpath: p.closeSubpath(); break;
        }
    }
    return p;
}

} // namespace

OverlayView::OverlayView(Size size, Settings& settings, const Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), s_(settings), clock_(clock), scheduler_(scheduler), size_(size)
{
    spot->setEvenOddFill(true);
    spot->setHidden(true);
    spotEdge->setFillColor(Qt::transparent);
    spotEdge->setStrokeColor(QColor::fromRgbF(1, 1, 1, 0.5));
    spotEdge->setLineWidth(1.5);
    spotEdge->setHidden(true);
    for (int i = 0; i < trailSegments; ++i) {
        auto segment = ShapeLayer::make();
        segment->setLineCap(LineCap::round);
        segment->setFillColor(Qt::transparent);
        segment->setHidden(true);
        trailBox->addSublayer(segment);
        trailPool.push_back(segment);
    }
    halo->setShadowColor(Qt::black);
    halo->setShadowOpacity(0.22);
    halo->setShadowRadius(6);
    halo->setShadowOffset({0, -2});
    halo->setHidden(true);
    zoomLayer->setBackgroundColor(Qt::black);
    zoomLayer->setHidden(true);
    for (const auto& layer :
         {zoomLayer, std::shared_ptr<Layer>(spot), std::shared_ptr<Layer>(spotEdge), ink, trailBox, halo})
        root_->addSublayer(layer);
    layout();
}

void OverlayView::resize(Size size)
{
    size_ = size;
    layout();
}

void OverlayView::layout()
{
    root_->setAnchorPoint({0, 0});
    root_->setBounds(bounds());
    root_->setPosition({0, 0});
    for (const auto& layer : {ink, trailBox, zoomLayer}) {
        layer->setAnchorPoint({0, 0});
        layer->setBounds(bounds());
        layer->setPosition({0, 0});
    }
}

double OverlayView::effectSize() const
{
    return usable(s_.size(), 1.0);
}

double OverlayView::spotRadius() const
{
    return usable(s_.spotRadius(), 150.0);
}

double OverlayView::dimAlpha() const
{
    return std::min(usable(s_.dim(), 0.55), 1.0);
}

std::vector<std::shared_ptr<ShapeLayer>> OverlayView::ringLayers(double r, Accent accent, RingStyle style,
                                                                 Size in) const
{
    const QPainterPath path = circle({in.width / 2, in.height / 2}, r);
    auto make = [&] {
        auto layer = ShapeLayer::make();
        layer->setAnchorPoint({0, 0});
        layer->setBounds({0, 0, in.width, in.height});
        layer->setPosition({0, 0});
        layer->setPath(path);
        return layer;
    };
    if (style == RingStyle::ring) {
        auto under = make();
        under->setFillColor(Qt::transparent);
        under->setStrokeColor(edge(accent));
        under->setLineWidth(7);
        auto over = make();
        over->setFillColor(Qt::transparent);
        over->setStrokeColor(color(accent));
        over->setLineWidth(3.5);
        return {under, over};
    }
    auto disc = make();
    disc->setFillColor(withAlpha(color(accent), 0.32));
    disc->setStrokeColor(withAlpha(edge(accent), 0.9));
    disc->setLineWidth(1.5);
    return {disc};
}

void OverlayView::applyStyle()
{
    // Called every tick: the key is only worth building when what it is made of changed.
    const StyleInputs inputs{s_.accent(), s_.ringStyle(), s_.size()};
    if (styleInputs_ == inputs)
        return;
    styleInputs_ = inputs;
    const QString key =
        rawValue(s_.accent()) + "|" + rawValue(s_.ringStyle()) + "|" + QString::number(s_.size(), 'g', 17);
    if (key == styleKey)
        return;
    styleKey = key;
    const double r = effectSize() * 22;
    const double side = 2 * r + 16;
    while (!halo->sublayers().empty())
        halo->sublayers().back()->removeFromSuperlayer();
    halo->setBounds({0, 0, side, side});
    for (const auto& layer : ringLayers(r, s_.accent(), s_.ringStyle(), {side, side}))
        halo->addSublayer(layer);
}

void OverlayView::moveHalo(std::optional<Point> to, bool pressed)
{
    if (!to) {
        halo->setHidden(true);
    } else {
        if (halo->isHidden()) {
            halo->setHidden(false);
            halo->addAnimation(Animation::spring(AnimatedProperty::scale, 0.6, 1, appearSpring), "transform.scale",
                               clock_);
        }
        halo->setPosition(*to);
    }
    if (pressed == haloPressed)
        return;
    haloPressed = pressed;
    const double target = pressed ? 0.78 : 1.0;
    // Reverse from what is on screen, so a quick press and release never jumps.
    const double from = halo->presentationValue(AnimatedProperty::scale, clock_.now());
    halo->addAnimation(Animation::spring(AnimatedProperty::scale, from, target, pressed ? pressSpring : releaseSpring),
                       "transform.scale", clock_);
    halo->setScale(target);
}

void OverlayView::updateSpot(bool show, std::optional<Point> hole)
{
    if (!show && !lastSpotShown && hole == lastSpot)
        return;
    lastSpotShown = show;
    lastSpot = hole;
    spot->setHidden(!show);
    spotEdge->setHidden(!(show && hole));
    if (!show)
        return;
    spot->setFillColor(withAlpha(Ink::night(), dimAlpha()));
    QPainterPath path;
    path.addRect(QRectF(0, 0, size_.width, size_.height));
    if (hole) {
        const QPainterPath clear = circle(*hole, spotRadius());
        path.addPath(clear);
        spotEdge->setPath(clear);
    }
    spot->setPath(path);
}

void OverlayView::updateTrail(const std::vector<TrailPoint>& trail)
{
    const int n = int(trail.size());
    const int m = n < 2 ? 0 : std::min(trailSegments, n - 1);
    const QColor accent = color(s_.accent());
    const double size = effectSize();
    // Segments past both the new and the last count are hidden already.
    const int touched = std::max(m, shownSegments_);
    shownSegments_ = m;
    for (int i = 0; i < touched; ++i) {
        ShapeLayer& segment = *trailPool[std::size_t(i)];
        if (i >= m) {
            segment.setHidden(true);
            continue;
        }
        const int j = n - 1 - m + i;
        const TrailPoint& a = trail[std::size_t(j)];
        const TrailPoint& b = trail[std::size_t(j + 1)];
        QPainterPath line;
        line.moveTo(a.p.x, a.p.y);
        line.lineTo(b.p.x, b.p.y);
        segment.setPath(line);
        segment.setStrokeColor(accent);
        segment.setLineWidth(std::max(size * 8 * b.k, 1.0));
        segment.setOpacity(0.85 * b.k);
        segment.setHidden(false);
    }
}

void OverlayView::burst(Point at, double from, double to, double duration, double delay, RingStyle style)
{
    const double r = effectSize() * 22;
    const double side = 2 * r + 16;
    auto container = Layer::make();
    container->setBounds({0, 0, side, side});
    container->setPosition(at);
    for (const auto& layer : ringLayers(r, s_.accent(), style, {side, side}))
        container->addSublayer(layer);
    container->setOpacity(0);
    root_->addSublayer(container);
    Animation group =
        Animation::group({Animation::basic(AnimatedProperty::scale, from, to, duration),
                          Animation::keyframe(AnimatedProperty::opacity, {0, 1, 0}, {0, 0.15, 1}, duration)},
                         duration);
    group.setTiming(TimingCurve::cubic(0.2, 0.8, 0.3, 1.0)).setBeginTime(clock_.now() + delay);
    container->addAnimation(std::move(group), "burst", clock_);
    std::weak_ptr<Layer> weak = container;
    scheduler_.after(duration + delay + 0.05, this, [weak] {
        if (auto layer = weak.lock())
            layer->removeFromSuperlayer();
    });
}

void OverlayView::ripple(Point at, bool right)
{
    burst(at, 0.5, 2.1, 0.5, 0, RingStyle::ring);
    if (right)
        burst(at, 0.5, 1.5, 0.45, 0.09, RingStyle::ring);
}

void OverlayView::locate(Point at)
{
    burst(at, 6, 1, 0.8, 0, RingStyle::disc);
    burst(at, 4.5, 1, 0.8, 0.08, RingStyle::ring);
    halo->addAnimation(Animation::spring(AnimatedProperty::scale, 1.6, 1, locatePop), "transform.scale", clock_);
}

void OverlayView::updateZoom(std::optional<double> factor, Point at, const ScreenFrame* surface)
{
    if (!factor || *factor <= 1.001 || !surface || (surface->image.isNull() && !surface->presented) ||
        size_.width <= 0) {
        zoomLayer->setHidden(true);
        presentedFrames_ = 0;
        return;
    }
    if (surface->presented) {
        // The server draws the zoom into a window beneath. Until that window has shown a frame of
        // its own, the last picture the program had stays up, so the change never flashes.
        if (surface != lastPresented_) {
            lastPresented_ = surface;
            ++presentedFrames_;
        }
        zoomLayer->setHidden(presentedFrames_ >= 2 || zoomLayer->contents().isNull());
        return;
    }
    presentedFrames_ = 0;
    zoomLayer->setHidden(false);
    // Only a new frame replaces the contents; the same one is not set again.
    if (zoomLayer->contents().cacheKey() != surface->image.cacheKey())
        zoomLayer->setContents(surface->image);
    zoomLayer->setContentsRect(Magnifier::frameContentsRect(Magnifier::zoomContentsRect(*factor, at, size_), *surface));
}

// Ink, marks and the region selection.

bool OverlayView::wantsCrosshair() const
{
    return s_.drawing() || selecting;
}

void OverlayView::mouseDown(Point p)
{
    start = p;
    points = {p};
    if (selecting)
        return;
    const Tool tool = s_.tool();
    const Accent pen = s_.penAccent();
    auto stroke = ShapeLayer::make();
    stroke->setLineCap(LineCap::round);
    stroke->setLineJoin(LineJoin::round);
    stroke->setFillColor(Qt::transparent);
    switch (tool) {
    case Tool::pen:
        stroke->setStrokeColor(color(pen));
        stroke->setLineWidth(penWidth);
        break;
    case Tool::marker:
        stroke->setStrokeColor(withAlpha(color(s_.markAccent()), markerAlpha));
        stroke->setLineWidth(markerWidth);
        break;
    case Tool::arrow:
        stroke->setStrokeColor(color(pen));
        stroke->setLineWidth(arrowWidth);
        break;
    case Tool::rect:
        stroke->setStrokeColor(color(pen));
        stroke->setLineWidth(rectWidth);
        stroke->setFillColor(withAlpha(color(pen), rectFillAlpha));
        break;
    }
    if (tool != Tool::marker) {
        stroke->setShadowColor(edge(pen));
        stroke->setShadowOpacity(inkShadowOpacity);
        stroke->setShadowRadius(inkShadowRadius);
        stroke->setShadowOffset({0, 0});
    }
    ink->addSublayer(stroke);
    current = stroke;
    smoothedPoints_ = 0;
    if (host_)
        host_->pushStroke(stroke);
    update(p);
}

void OverlayView::mouseDragged(Point p)
{
    if (selecting) {
        const Rect r = spanned(start, p);
        QPainterPath dim;
        dim.addRect(qrect(bounds()));
        dim.addRect(qrect(r));
        selDim->setPath(dim);
        QPainterPath edgePath;
        edgePath.addRect(qrect(r));
        selEdge->setPath(edgePath);
        return;
    }
    points.push_back(p);
    update(p);
}

void OverlayView::update(Point p)
{
    if (!current)
        return;
    QPainterPath path;
    switch (s_.tool()) {
    case Tool::pen:
    case Tool::marker: {
        // A curve to the midpoint of each pair of points, through the point between, and a line
        // to the newest. Only the curves of points added since the last move are new.
        if (smoothedPoints_ == 0 || smoothedPoints_ > points.size()) {
            smoothed_ = QPainterPath();
            smoothed_.moveTo(points[0].x, points[0].y);
            smoothedPoints_ = 1;
            smoothedShown_ = -1;
        }
        for (; smoothedPoints_ + 1 < points.size(); ++smoothedPoints_) {
            const Point& via = points[smoothedPoints_];
            const Point mid = (via + points[smoothedPoints_ + 1]) * 0.5;
            smoothed_.quadTo(via.x, via.y, mid.x, mid.y);
        }
        path = smoothed_;
        // After a click alone the line has no length: its caps are a dot.
        path.lineTo(points.back().x, points.back().y);
        // The stroke shows the settled part of the last move and the line after it: that part
        // stays as it was.
        const int kept = smoothedShown_;
        smoothedShown_ = smoothed_.elementCount();
        current->extendPath(std::move(path), kept);
        return;
    }
    case Tool::arrow:
        path.moveTo(start.x, start.y);
        path.lineTo(p.x, p.y);
        if (distance(start, p) > arrowHeadless) {
            const double theta = std::atan2(p.y - start.y, p.x - start.x);
            const double barb = current->lineWidth() * 2 + 16;
            const double spread = std::numbers::pi / 7;
            path.moveTo(p.x - barb * std::cos(theta - spread), p.y - barb * std::sin(theta - spread));
            path.lineTo(p.x, p.y);
            path.lineTo(p.x - barb * std::cos(theta + spread), p.y - barb * std::sin(theta + spread));
        }
        break;
    case Tool::rect: {
        const Rect r = spanned(start, p);
        path = roundedRect(r, std::min(r.width / 2, rectCorner), std::min(r.height / 2, rectCorner));
        break;
    }
    }
    smoothedShown_ = -1;
    current->setPath(path);
}

void OverlayView::mouseUp(Point p)
{
    if (selecting) {
        // X keeps reporting a drag that leaves the screen: only the part on this screen counts.
        const Rect r = spanned(start, p).intersected(bounds());
        const bool big = r.width > minSelection && r.height > minSelection;
        if (host_)
            host_->endSelect(big ? std::optional<Rect>(r) : std::nullopt, *this);
        return;
    }
    if (!current)
        return;
    const std::shared_ptr<ShapeLayer> stroke = std::exchange(current, nullptr);
    const Tool tool = s_.tool();
    if (tool == Tool::marker) {
        if (host_)
            host_->smartMark(stroke, points, *this);
    } else if (tool == Tool::pen && s_.smartInk()) {
        if (const std::optional<SmartShape> shape = SmartInk::recognize(points)) {
            scheduler_.after(tidyDelay, this, [this, stroke, shape = *shape] { snap(stroke, shape); });
            return; // the registry fades the tidied shape instead
        }
    }
    if (s_.autoFade() && host_)
        host_->fadeLater(stroke);
}

void OverlayView::keyDown(int keyCode)
{
    if (selecting) {
        if (keyCode == Key::escape && host_)
            host_->endSelect(std::nullopt, *this);
        return;
    }
    if (!s_.drawing())
        return;
    switch (keyCode) {
    case Key::c:
        if (host_)
            host_->clearInk();
        break;
    case Key::one:
    case Key::one + 1:
    case Key::one + 2:
    case Key::one + 3: s_.setTool(Tool(keyCode - Key::one)); break;
    case Key::backspace:
        if (host_)
            host_->undo();
        break;
    case Key::escape: s_.setDrawing(false); break;
    default: break;
    }
}

void OverlayView::retire(const std::shared_ptr<ShapeLayer>& stroke, double duration, double removeAfter)
{
    stroke->addAnimation(Animation::basic(AnimatedProperty::opacity, 1, 0, duration), "out", clock_);
    stroke->setOpacity(0);
    scheduler_.after(removeAfter, this, [stroke] { stroke->removeFromSuperlayer(); });
}

void OverlayView::snap(const std::shared_ptr<ShapeLayer>& stroke, const SmartShape& shape)
{
    if (!stroke->hasSuperlayer())
        return; // undone, cleared or faded meanwhile
    const Point c = shape.center();
    auto tidy = ShapeLayer::make();
    tidy->setBounds(bounds());
    tidy->setAnchorPoint({size_.width > 0 ? c.x / size_.width : 0.5, size_.height > 0 ? c.y / size_.height : 0.5});
    tidy->setPosition(c);
    tidy->setPath(toPainterPath(shape.path()));
    tidy->setStrokeColor(stroke->strokeColor());
    tidy->setLineWidth(stroke->lineWidth());
    tidy->setShadowColor(stroke->shadowColor());
    tidy->setShadowOpacity(stroke->shadowOpacity());
    tidy->setShadowRadius(stroke->shadowRadius());
    tidy->setShadowOffset({0, 0});
    tidy->setFillColor(Qt::transparent);
    tidy->setLineCap(LineCap::round);
    tidy->setLineJoin(LineJoin::round);
    ink->insertSublayerAbove(tidy, *stroke);
    tidy->addAnimation(Animation::spring(AnimatedProperty::scale, 0.92, 1, snapSpring), "snap", clock_);
    tidy->addAnimation(Animation::basic(AnimatedProperty::opacity, 0, 1, 0.15), "in", clock_);
    if (host_)
        host_->swapStroke(stroke, tidy);
    retire(stroke, 0.15, 0.16);
}

void OverlayView::replace(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Rect>& rects, bool fromRight)
{
    if (!stroke || !stroke->hasSuperlayer())
        return;
    auto container = Layer::make();
    container->setAnchorPoint({0, 0});
    container->setBounds(bounds());
    container->setPosition({0, 0});
    const Accent accent = s_.markAccent();
    const MarkStyle style = s_.markStyle();
    const QColor colour = color(accent);
    const double now = clock_.now();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& w = rects[i];
        auto mark = ShapeLayer::make();
        mark->setFillColor(Qt::transparent);
        Rect m;
        double radius = 0;
        switch (style) {
        case MarkStyle::fill:
            m = {w.x - 3, w.y - 2, w.width + 6, w.height + 4};
            radius = 5;
            mark->setFillColor(withAlpha(colour, accent == Accent::ink ? 0.22 : 0.32));
            break;
        case MarkStyle::underline:
            m = {w.x, w.y - 4, w.width, 4};
            radius = 2;
            mark->setFillColor(colour);
            break;
        case MarkStyle::box:
            m = {w.x - 5, w.y - 4, w.width + 10, w.height + 8};
            radius = 7;
            mark->setStrokeColor(colour);
            mark->setLineWidth(2.5);
            break;
        }
        mark->setBounds({0, 0, m.width, m.height});
        mark->setPath(roundedRect({0, 0, m.width, m.height}, radius, radius));
        mark->setAnchorPoint({fromRight ? 1.0 : 0.0, 0.5});
        mark->setPosition({fromRight ? m.maxX() : m.minX(), m.midY()});
        container->addSublayer(mark);
        mark->addAnimation(Animation::spring(AnimatedProperty::scaleX, 0.001, 1, growSpring)
                               .setBeginTime(now + double(i) * markStagger)
                               .setFillBackwards(true),
                           "grow", clock_);
    }
    ink->insertSublayerBelow(container, *stroke);
    if (host_)
        host_->swapStroke(stroke, container);
    retire(stroke, 0.2, 0.22);
}

void OverlayView::beginSelect()
{
    selecting = true;
    selDim->setEvenOddFill(true);
    selDim->setFillColor(QColor::fromRgbF(0, 0, 0, 0.22f));
    QPainterPath whole;
    whole.addRect(qrect(bounds()));
    selDim->setPath(whole);
    selEdge->setFillColor(Qt::transparent);
    selEdge->setStrokeColor(Qt::white);
    selEdge->setLineWidth(1.5);
    selEdge->setShadowColor(Qt::black);
    selEdge->setShadowOpacity(0.4);
    selEdge->setShadowRadius(2);
    selEdge->setShadowOffset({0, 0});
    selEdge->setPath({});
    root_->addSublayer(selDim);
    root_->addSublayer(selEdge);
    selDim->addAnimation(Animation::basic(AnimatedProperty::opacity, 0, 1, 0.18), "in", clock_);
    emit cursorChanged();
}

void OverlayView::endSelect()
{
    selecting = false;
    selDim->removeFromSuperlayer();
    selEdge->removeFromSuperlayer();
    emit cursorChanged();
}

} // namespace brixol
