#include "overlay/OverlayView.h"

#include "overlay/Magnifier.h"

#include <QLocale>

#include <cmath>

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

void OverlayView::updateTrail(const std::vector<TrailPoint>& points)
{
    const int n = int(points.size());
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
        const TrailPoint& a = points[std::size_t(j)];
        const TrailPoint& b = points[std::size_t(j + 1)];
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
    if (!factor || *factor <= 1.001 || !surface || surface->image.isNull() || size_.width <= 0) {
        zoomLayer->setHidden(true);
        return;
    }
    zoomLayer->setHidden(false);
    // Only a new frame replaces the contents; the same one is not set again.
    if (zoomLayer->contents().cacheKey() != surface->image.cacheKey())
        zoomLayer->setContents(surface->image);
    zoomLayer->setContentsRect(Magnifier::frameContentsRect(Magnifier::zoomContentsRect(*factor, at, size_), *surface));
}

} // namespace brixol
