#include "core/Layer.h"

#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcLayers)

namespace brixol {

namespace {

std::uint64_t nextLayerId()
{
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Orders animations across layers, so completions that end together run in the order added.
std::uint64_t nextAnimationOrder()
{
    static std::uint64_t next = 0;
    return next++;
}

double clamp01(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Assigns and reports whether the value changed, so that setting what is already there costs no
// repaint.
template <class T> bool update(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

Layer::Layer(Kind kind) : kind_(kind), id_(nextLayerId()) {}

namespace {
std::atomic<std::uint64_t> epoch{0};
std::function<void()> nextChange;
} // namespace

std::uint64_t Layer::changeEpoch()
{
    return epoch.load(std::memory_order_relaxed);
}

void Layer::bumpEpoch()
{
    epoch.fetch_add(1, std::memory_order_relaxed);
    if (nextChange)
        std::exchange(nextChange, {})();
}

void Layer::onNextChange(std::function<void()> f)
{
    nextChange = std::move(f);
}

void Layer::noteContentChange(std::optional<Rect> rect)
{
    bumpEpoch();
    ++contentRevision_;
    damage_[contentRevision_ % damageMemory] = {contentRevision_, rect};
}

std::optional<Rect> Layer::contentDamageSince(std::uint64_t revision) const
{
    if (revision >= contentRevision_)
        return Rect{};
    if (contentRevision_ - revision > damageMemory)
        return std::nullopt;
    std::optional<Rect> sum;
    for (std::uint64_t r = revision + 1; r <= contentRevision_; ++r) {
        const Damage& d = damage_[r % damageMemory];
        if (d.revision != r || !d.rect)
            return std::nullopt;
        if (!sum) {
            sum = d.rect;
            continue;
        }
        // A union that keeps zero-sized parts: a dot's damage is a point.
        const double x0 = std::min(sum->minX(), d.rect->minX());
        const double y0 = std::min(sum->minY(), d.rect->minY());
        sum = Rect{x0, y0, std::max(sum->maxX(), d.rect->maxX()) - x0, std::max(sum->maxY(), d.rect->maxY()) - y0};
    }
    return sum;
}

Layer::~Layer()
{
    for (const auto& child : sublayers_)
        child->superlayer_ = nullptr;
}

void Layer::setBounds(const Rect& r)
{
    const Rect clean{finiteOr(r.x, 0), finiteOr(r.y, 0), std::max(finiteOr(r.width, 0), 0.0),
                     std::max(finiteOr(r.height, 0), 0.0)};
    if (update(bounds_, clean)) {
        contentChanged();
        placementChanged(); // the anchor point moves with the size
    }
}

void Layer::setPosition(Point p)
{
    if (update(position_, Point{finiteOr(p.x, 0), finiteOr(p.y, 0)}))
        placementChanged();
}

void Layer::setAnchorPoint(Point p)
{
    if (update(anchorPoint_, Point{finiteOr(p.x, 0.5), finiteOr(p.y, 0.5)}))
        placementChanged();
}

Rect Layer::frame() const
{
    return {position_.x - anchorPoint_.x * bounds_.width, position_.y - anchorPoint_.y * bounds_.height, bounds_.width,
            bounds_.height};
}

void Layer::setFrame(const Rect& r)
{
    setBounds({bounds_.x, bounds_.y, r.width, r.height});
    setPosition({r.x + anchorPoint_.x * bounds_.width, r.y + anchorPoint_.y * bounds_.height});
}

void Layer::setHidden(bool hidden)
{
    if (update(hidden_, hidden))
        contentChanged();
}

void Layer::setOpacity(double opacity)
{
    if (update(opacity_, clamp01(opacity)))
        contentChanged();
}

void Layer::setScale(double scale)
{
    const double s = finiteOr(scale, 1);
    if (update(scaleX_, s) | update(scaleY_, s))
        placementChanged();
}

void Layer::setScaleX(double scale)
{
    if (update(scaleX_, finiteOr(scale, 1)))
        placementChanged();
}

void Layer::setBackgroundColor(const QColor& c)
{
    if (update(backgroundColor_, c))
        contentChanged();
}

void Layer::setShadowColor(const QColor& c)
{
    if (update(shadowColor_, c))
        contentChanged();
}

void Layer::setShadowOpacity(double opacity)
{
    if (update(shadowOpacity_, clamp01(opacity)))
        contentChanged();
}

void Layer::setShadowRadius(double radius)
{
    if (update(shadowRadius_, std::max(finiteOr(radius, 0), 0.0)))
        contentChanged();
}

void Layer::setShadowOffset(Point offset)
{
    if (update(shadowOffset_, Point{finiteOr(offset.x, 0), finiteOr(offset.y, 0)}))
        contentChanged();
}

bool Layer::hasShadow() const
{
    return shadowOpacity_ > 0 && shadowColor_.isValid() && shadowColor_.alpha() > 0;
}

void Layer::setContents(const QImage& image)
{
    // Images compare by pixels; the same image object set again is the common case and is cheap.
    if (contents_.cacheKey() == image.cacheKey())
        return;
    contents_ = image;
    contentChanged();
}

void Layer::setContentsRect(const Rect& unitRect)
{
    if (update(contentsRect_, unitRect))
        contentChanged();
}

bool Layer::isAncestorOf(const Layer& other) const
{
    for (const Layer* l = &other; l; l = l->superlayer_)
        if (l == this)
            return true;
    return false;
}

bool Layer::adopt(const std::shared_ptr<Layer>& layer)
{
    if (!layer)
        return false;
    // A layer inside its own subtree would make the tree a cycle that keeps itself alive.
    if (layer->isAncestorOf(*this)) {
        qCWarning(lcLayers) << "refusing to add a layer inside its own subtree";
        return false;
    }
    layer->removeFromSuperlayer();
    bumpEpoch();
    return true;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer)
{
    if (!adopt(layer))
        return;
    sublayers_.push_back(layer);
    layer->superlayer_ = this;
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, const Layer& sibling, bool above)
{
    if (layer.get() == &sibling) {
        qCWarning(lcLayers) << "a layer cannot be placed next to itself";
        return;
    }
    if (!adopt(layer))
        return;
    const auto at = std::find_if(sublayers_.begin(), sublayers_.end(),
                                 [&](const std::shared_ptr<Layer>& l) { return l.get() == &sibling; });
    if (at == sublayers_.end()) {
        qCDebug(lcLayers) << "sibling is not a sublayer; adding on top";
        sublayers_.push_back(layer);
    } else {
        sublayers_.insert(above ? at + 1 : at, layer);
    }
    layer->superlayer_ = this;
}

void Layer::detach(const Layer& child)
{
    const auto at = std::find_if(sublayers_.begin(), sublayers_.end(),
                                 [&](const std::shared_ptr<Layer>& l) { return l.get() == &child; });
    if (at != sublayers_.end())
        sublayers_.erase(at);
    bumpEpoch();
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = superlayer_;
    if (!parent)
        return;
    // The superlayer may hold the last reference to this layer.
    std::shared_ptr<Layer> keep;
    for (const auto& l : parent->sublayers_)
        if (l.get() == this)
            keep = l;
    superlayer_ = nullptr;
    parent->detach(*this);
}

void Layer::addAnimation(Animation animation, const std::string& key, const Clock& clock)
{
    bumpEpoch();
    const double now = clock.now();
    const auto running =
        std::find_if(animations_.begin(), animations_.end(), [&](const Running& r) { return r.key == key; });
    if (running != animations_.end()) {
        if (running->animation.completion_)
            endedAnimations_.push_back({std::move(running->animation.completion_), false, now, running->order});
        animations_.erase(running);
    }
    const double begin = animation.hasBeginTime() ? animation.beginTime() : now;
    animations_.push_back({key, std::move(animation), begin, nextAnimationOrder()});
}

const Animation* Layer::animation(const std::string& key) const
{
    for (const Running& r : animations_)
        if (r.key == key)
            return &r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const Running& r : animations_)
        keys.push_back(r.key);
    return keys;
}

Presentation Layer::presentation(double time) const
{
    Presentation p{opacity_, scaleX_, scaleY_};
    const auto show = [&p](AnimatedProperty property, double value) {
        switch (property) {
        case AnimatedProperty::opacity: p.opacity = clamp01(value); break;
        case AnimatedProperty::scale: p.scaleX = p.scaleY = value; break;
        case AnimatedProperty::scaleX: p.scaleX = value; break;
        }
    };
    // Later animations cover earlier ones on the same property.
    for (const Running& r : animations_)
        r.animation.present(time - r.begin, show);
    return p;
}

double Layer::presentationValue(AnimatedProperty property, double time) const
{
    const Presentation p = presentation(time);
    switch (property) {
    case AnimatedProperty::opacity: return p.opacity;
    case AnimatedProperty::scale: return (p.scaleX + p.scaleY) / 2;
    case AnimatedProperty::scaleX: return p.scaleX;
    }
    return 0;
}

namespace {

// How many elements two paths share from their start.
int commonElements(const QPainterPath& before, const QPainterPath& after)
{
    const int n = std::min(before.elementCount(), after.elementCount());
    int k = 0;
    while (k < n) {
        const QPainterPath::Element a = before.elementAt(k);
        const QPainterPath::Element b = after.elementAt(k);
        if (a.type != b.type || a.x != b.x || a.y != b.y)
            break;
        ++k;
    }
    return k;
}

// The part of the picture that can differ between two paths that agree in their first `k`
// elements: the elements from three before the first difference on (a curve's start point and
// its two control points) to the end, of both paths. Nothing when they differ from the start.
std::optional<Rect> changedTail(const QPainterPath& before, const QPainterPath& after, int k)
{
    if (k == 0)
        return std::nullopt;
    const int from = std::max(0, k - 3);
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const auto* path : {&before, &after}) {
        for (int i = from; i < path->elementCount(); ++i) {
            const QPainterPath::Element e = path->elementAt(i);
            x0 = std::min(x0, e.x);
            y0 = std::min(y0, e.y);
            x1 = std::max(x1, e.x);
            y1 = std::max(y1, e.y);
        }
    }
    if (!(x0 <= x1 && y0 <= y1))
        return Rect{};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

void ShapeLayer::setPath(const QPainterPath& path)
{
    QPainterPath p = path;
    p.setFillRule(evenOdd_ ? Qt::OddEvenFill : Qt::WindingFill);
    if (path_ == p)
        return;
    const std::optional<Rect> tail =
        p.fillRule() == path_.fillRule() ? changedTail(path_, p, commonElements(path_, p)) : std::nullopt;
    path_ = std::move(p);
    runs_.clear();
    runBounds_.clear();
    grown_ = false;
    if (tail)
        contentChangedWithin(*tail);
    else
        contentChanged();
}

void ShapeLayer::extendPath(QPainterPath path, int kept)
{
    const int before = path_.elementCount();
    const int after = path.elementCount();
    if (kept <= 0 || kept > before || kept > after) {
        setPath(path);
        return;
    }
    if (kept == before && kept == after)
        return;                         // the same path
    path.setFillRule(path_.fillRule()); // no copy when the caller handed its path over
    const std::optional<Rect> tail = changedTail(path_, path, kept);
    path_ = std::move(path);
    while (!runs_.empty() && runs_.back().end > kept)
        runs_.pop_back();
    runBounds_.resize(std::min(runBounds_.size(), runs_.size()));
    grown_ = true;
    contentChangedWithin(*tail);
}

namespace {

// Elements in a run: few enough that the last one is soon measured again, enough that a long
// stroke has a short list.
constexpr int runElements = 64;

QRectF spanning(double x0, double y0, double x1, double y1)
{
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

const std::vector<ShapeLayer::PathRun>& ShapeLayer::pathRuns() const
{
    const int n = path_.elementCount();
    // A short run at the end is measured again with what follows it, so runs stay long.
    if (!runs_.empty()) {
        const int begin = runs_.size() > 1 ? runs_[runs_.size() - 2].end : 0;
        if (runs_.back().end - begin < runElements && runs_.back().end < n) {
            runs_.pop_back();
            runBounds_.resize(std::min(runBounds_.size(), runs_.size()));
        }
    }
    int i = runs_.empty() ? 0 : runs_.back().end;
    while (i < n) {
        const int first = i;
        constexpr double inf = std::numeric_limits<double>::infinity();
        double x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
        const auto take = [&](int at) {
            const QPainterPath::Element e = path_.elementAt(at);
            x0 = std::min(x0, e.x);
            y0 = std::min(y0, e.y);
            x1 = std::max(x1, e.x);
            y1 = std::max(y1, e.y);
        };
        if (first > 0)
            take(first - 1); // where its first segment starts
        while (i < n && (i == first || i - first < runElements)) {
            const bool curve = path_.elementAt(i).isCurveTo() && i + 2 < n;
            const int last = curve ? i + 2 : i; // a curve's control points and end stay together
            for (; i <= last; ++i)
                take(i);
        }
        runs_.push_back({i, spanning(x0, y0, x1, y1)});
    }
    return runs_;
}

QPainterPath pathPiece(const QPainterPath& path, int first, int end)
{
    QPainterPath piece;
    if (first > 0) {
        const QPainterPath::Element start = path.elementAt(first - 1);
        piece.moveTo(start.x, start.y);
    }
    for (int i = first; i < end; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            piece.moveTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < end) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            piece.cubicTo(e.x, e.y, c2.x, c2.y, to.x, to.y);
            i += 2;
        } else {
            piece.lineTo(e.x, e.y);
        }
    }
    return piece;
}

QRectF ShapeLayer::pathBounds() const
{
    if (!grown_)
        return path_.boundingRect(); // kept by the path itself until it changes
    const std::vector<PathRun>& runs = pathRuns();
    if (runs.empty())
        return {};
    // QPainterPath measures curves tightly: each run as a path of its own that begins where the
    // segment before it ended, once.
    for (std::size_t r = runBounds_.size(); r < runs.size(); ++r) {
        const int first = r == 0 ? 0 : runs[r - 1].end;
        runBounds_.push_back(pathPiece(path_, first, runs[r].end).boundingRect());
    }
    // A union that keeps zero sizes: the bounds of a click are a point.
    const QRectF& head = runBounds_.front();
    double x0 = head.left(), y0 = head.top(), x1 = head.right(), y1 = head.bottom();
    for (const QRectF& b : runBounds_) {
        x0 = std::min(x0, b.left());
        y0 = std::min(y0, b.top());
        x1 = std::max(x1, b.right());
        y1 = std::max(y1, b.bottom());
    }
    return spanning(x0, y0, x1, y1);
}

void ShapeLayer::setFillColor(const QColor& c)
{
    if (update(fillColor_, c))
        contentChanged();
}

void ShapeLayer::setEvenOddFill(bool on)
{
    if (!update(evenOdd_, on))
        return;
    path_.setFillRule(on ? Qt::OddEvenFill : Qt::WindingFill);
    contentChanged();
}

void ShapeLayer::setStrokeColor(const QColor& c)
{
    if (update(strokeColor_, c))
        contentChanged();
}

void ShapeLayer::setLineWidth(double width)
{
    if (update(lineWidth_, std::max(finiteOr(width, 1), 0.0)))
        contentChanged();
}

void ShapeLayer::setLineCap(LineCap cap)
{
    if (update(lineCap_, cap))
        contentChanged();
}

void ShapeLayer::setLineJoin(LineJoin join)
{
    if (update(lineJoin_, join))
        contentChanged();
}

namespace {

struct EndedCompletion {
    Animation::Completion completion;
    bool finished;
    double time;
    std::uint64_t order;
};

} // namespace

void settleAnimations(Layer& root, double now)
{
    std::vector<EndedCompletion> due;
    const auto walk = [&](auto& self, Layer& layer) -> void {
        for (auto& e : layer.endedAnimations_)
            due.push_back({std::move(e.completion), e.finished, e.time, e.order});
        layer.endedAnimations_.clear();
        auto& running = layer.animations_;
        for (auto it = running.begin(); it != running.end();) {
            const double end = it->begin + it->animation.duration();
            if (now >= end) {
                if (it->animation.completion_)
                    due.push_back({std::move(it->animation.completion_), true, end, it->order});
                it = running.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& child : layer.sublayers_)
            self(self, *child);
    };
    walk(walk, root);
    std::stable_sort(due.begin(), due.end(), [](const EndedCompletion& a, const EndedCompletion& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    for (auto& d : due)
        d.completion(d.finished);
}

} // namespace brixol
