#pragma once

// A small retained tree of layers that the overlay draws: plain containers, image contents and
// shapes, with keyed explicit animations of scale and opacity. Geometry is in points with y upwards,
// like the rest of the program; only the renderer turns it into pixels.
//
// Every setter takes effect at once (there are no implicit animations) and counts as a change the
// renderer repaints. Layers are shared: a container owns its sublayers, and anyone else may hold
// a layer too (the ink registry does) without it dying under them.

#include "core/Animation.h"
#include "core/Clock.h"
#include "core/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brixol {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// The values shown on screen at a moment: the model values with the running animations applied.
struct Presentation {
    double opacity = 1;
    double scaleX = 1;
    double scaleY = 1;
};

class Layer {
public:
    enum class Kind { plain, shape };

    static std::shared_ptr<Layer> make() { return std::shared_ptr<Layer>(new Layer(Kind::plain)); }
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    Kind kind() const { return kind_; }
    // Unique for the life of the program, unlike the address, which a new layer may reuse.
    std::uint64_t id() const { return id_; }

    // Geometry. The anchor point is a unit point of the bounds; it sits at `position` in the
    // superlayer's coordinates, and scaling happens about it.
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& r);
    Point position() const { return position_; }
    void setPosition(Point p);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point p);
    // The bounds placed in the superlayer, ignoring scale; setting it keeps the anchor point.
    Rect frame() const;
    void setFrame(const Rect& r);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double opacity() const { return opacity_; }
    void setOpacity(double opacity); // clamped to [0, 1]
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScale(double scale); // both axes
    void setScaleX(double scale);

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);

    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& c);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity); // clamped to [0, 1]
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // y upwards: (0, -2) casts the shadow downwards.
    Point shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Point offset);
    // Whether a shadow shows at all; the layer and its sublayers then cast it together.
    bool hasShadow() const;

    // An image stretched over the bounds. The contents rectangle picks the part of the image that
    // is shown, in unit coordinates with the origin at the image's bottom-left corner.
    const QImage& contents() const { return contents_; }
    void setContents(const QImage& image);
    const Rect& contentsRect() const { return contentsRect_; }
    void setContentsRect(const Rect& unitRect);

    // The tree. A layer has at most one superlayer; adding it elsewhere moves it.
    Layer* superlayer() const { return superlayer_; }
    bool hasSuperlayer() const { return superlayer_ != nullptr; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    // On top of the other sublayers.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // Directly above or below `sibling`; on top when `sibling` is not a sublayer of this layer.
    void insertSublayer(const std::shared_ptr<Layer>& layer, const Layer& sibling, bool above);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer& sibling)
    {
        insertSublayer(layer, sibling, true);
    }
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const Layer& sibling)
    {
        insertSublayer(layer, sibling, false);
    }
    void removeFromSuperlayer();

    // Animations. A new animation under a key that is running replaces it (its completion is told
    // it did not finish). Without a begin time of its own an animation begins at `clock`'s now.
    void addAnimation(Animation animation, const std::string& key, const Clock& clock);
    const Animation* animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty() || !endedAnimations_.empty(); }

    Presentation presentation(double time) const;
    double presentationValue(AnimatedProperty property, double time) const;

    // Changes of anything drawn, for the renderer: `contentRevision` counts changes of what the
    // layer draws in its own coordinates, `placementRevision` changes of where it sits in its
    // superlayer.
    std::uint64_t contentRevision() const { return contentRevision_; }
    std::uint64_t placementRevision() const { return placementRevision_; }
    // Where the layer's own drawing changed since `revision` (a content revision seen earlier), in
    // its own coordinates, when every change since then was confined to a known part (a path that
    // only changed at its end, as a stroke being drawn does); nothing when any change could be
    // anywhere or the changes are too many to remember. An empty rectangle: no change.
    std::optional<Rect> contentDamageSince(std::uint64_t revision) const;

    // Counts every change to any layer anywhere (a setter, the tree, an animation added): while it
    // stands still and no animation runs, nothing on screen can have changed.
    static std::uint64_t changeEpoch();
    // Calls `f` once, at the next such change, so a renderer that sleeps while nothing changes
    // can be woken; a later call replaces it, an empty one cancels. Layers are main-thread objects.
    static void onNextChange(std::function<void()> f);

protected:
    explicit Layer(Kind kind);
    void contentChanged() { noteContentChange(std::nullopt); }
    void contentChangedWithin(const Rect& r) { noteContentChange(r); }

private:
    friend void settleAnimations(Layer& root, double now);
    struct Running {
        std::string key;
        Animation animation;
        double begin;
        std::uint64_t order;
    };
    struct Ended {
        Animation::Completion completion;
        bool finished;
        double time;
        std::uint64_t order;
    };

    struct Damage {
        std::uint64_t revision = 0;
        std::optional<Rect> rect;
    };
    static constexpr std::size_t damageMemory = 8;

    void noteContentChange(std::optional<Rect> rect);
    void placementChanged()
    {
        ++placementRevision_;
        bumpEpoch();
    }
    static void bumpEpoch();
    void detach(const Layer& child);
    bool isAncestorOf(const Layer& other) const;
    bool adopt(const std::shared_ptr<Layer>& layer);

    Kind kind_;
    std::uint64_t id_;
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    bool hidden_ = false;
    double opacity_ = 1;
    double scaleX_ = 1;
    double scaleY_ = 1;
    QColor backgroundColor_ = Qt::transparent;
    QColor shadowColor_ = Qt::black;
    double shadowOpacity_ = 0;
    double shadowRadius_ = 3;
    Point shadowOffset_{0, -3};
    QImage contents_;
    Rect contentsRect_{0, 0, 1, 1};
    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<Running> animations_;
    std::vector<Ended> endedAnimations_;
    std::uint64_t contentRevision_ = 0;
    std::uint64_t placementRevision_ = 0;
    std::array<Damage, damageMemory> damage_{}; // by revision modulo the size
};

// The elements [first, end) of a path as a path of their own. A piece that starts within a
// subpath begins where the element before it ended.
QPainterPath pathPiece(const QPainterPath& path, int first, int end);

// A layer that draws a path in its own coordinates (y upwards), filled and then stroked.
class ShapeLayer final : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::shared_ptr<ShapeLayer>(new ShapeLayer); }

    const QPainterPath& path() const { return path_; }
    void setPath(const QPainterPath& path);
    // The same for a path that grows at its end, as a stroke being drawn does: the caller vouches
    // that its first `kept` elements are those of the current path, so they are not compared again
    // (a long stroke has thousands). Out of range, it is setPath.
    void extendPath(QPainterPath path, int kept);

    // The path as runs of whole segments, in order, with the bounds of their points, so that a
    // long path need not be walked whole for its part near a small area. Measured when asked for;
    // what extendPath kept stays measured.
    struct PathRun {
        int end = 0;          // one past its last element; it begins where the run before it ends
        QRectF controlBounds; // of the points of its segments, control points and the start included
    };
    const std::vector<PathRun>& pathRuns() const;
    // QPainterPath::boundingRect, measured only where the path changed since it was last asked
    // for when it grew through extendPath.
    QRectF pathBounds() const;
    // Opaque black until set; a transparent colour means no fill.
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor& c);
    bool evenOddFill() const { return evenOdd_; }
    void setEvenOddFill(bool on);
    // No stroke until a colour is set.
    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join);

private:
    ShapeLayer() : Layer(Kind::shape) {}

    QPainterPath path_;
    mutable std::vector<PathRun> runs_;     // of path_, from its start, up to where it was last measured
    mutable std::vector<QRectF> runBounds_; // the tight bounds of the first runs, as far as measured
    bool grown_ = false;                    // the path came through extendPath
    QColor fillColor_ = Qt::black;
    bool evenOdd_ = false;
    QColor strokeColor_ = Qt::transparent;
    double lineWidth_ = 1;
    LineCap lineCap_ = LineCap::butt;
    LineJoin lineJoin_ = LineJoin::miter;
};

// Retires the animations of the tree that have ended by `now` and then calls their completions,
// earliest end first (in the order they were added for equal ends), after the walk, so a
// completion may change the tree freely.
void settleAnimations(Layer& root, double now);

} // namespace brixol
