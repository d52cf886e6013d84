#pragma once

// Draws a layer tree with QPainter, repainting only what changed since the last frame.
//
// The tree is in points with y upwards; the target (an image or a window's backing store) is in
// device pixels with y downwards. The one flip between the two happens here, at the root.

#include "core/Clock.h"
#include "core/Layer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;

namespace brixol {

class LayerRenderer {
public:
    explicit LayerRenderer(const Clock& clock);

    // The surface drawn on: its size in device pixels and its pixels per point. A change repaints
    // everything.
    void setTarget(QSize pixels, double devicePixelRatio = 1.0);
    QSize targetSize() const { return target_; }

    // The next frame repaints the whole target (a window that was exposed, a fresh image).
    void invalidate() { full_ = true; }

    // Settles the tree's animations (their completions run here), takes the picture the tree shows
    // at the clock's now and returns the region of the target that differs from the last frame, in
    // device pixels. Nothing changed, nothing returned.
    QRegion prepareFrame(Layer& root);

    // Clears `region` and draws the prepared frame inside it. The painter is on the target with
    // no transform; draw right after prepareFrame, before the tree changes again.
    void paint(QPainter& painter, const Layer& root, const QRegion& region);

    // Both, into `image` (its size becomes the target); returns the region repainted.
    QRegion render(Layer& root, QImage& image);

    // How many times a shadowed layer had to be drawn again into its cached raster.
    int rasterBuilds() const { return rasterBuilds_; }
    // The rectangles the last paint() cleared and drew, after joining neighbours.
    const std::vector<QRect>& lastPaintedRects() const { return lastPainted_; }

private:
    struct Record {
        QTransform global;  // layer points -> device pixels
        double opacity = 1; // presented, the layer's own
        QRect own;          // device pixels the layer itself covers (a shadowed one: with its subtree)
        QRect ownUnclipped; // the same, not cut to the target
        QRect subtree;      // the layer and all its sublayers
        std::uint64_t key = 0;
        std::uint64_t frameKey = 0; // everything in `key` but the layer's own content
        std::uint64_t contentRevision = 0;
        std::uint64_t contentKey = 0; // what a shadowed layer's raster shows
        std::uint64_t frame = 0;
        bool shadowed = false;
        bool isolated = false; // drawn offscreen so its opacity applies to the group as a whole
        int order = 0;
        std::uint64_t style = 0; // a shape layer's look apart from its path
        QPainterPath path;       // a shape layer's path, to repaint only what a new one changed
    };
    struct Raster {
        QImage image;
        QPoint origin; // device position of the image at whole-pixel translation zero
        std::uint64_t key = 0;
        std::uint64_t used = 0; // the frame that last drew it
    };
    struct Hole {
        QImage image;           // the fill within the hole's box, the box's corner at (0, 0)
        std::uint64_t used = 0; // the frame that last drew it
    };
    struct Walked {
        bool visible = false;
        QRect subtree;
        QRect subtreeUnclipped;
        std::uint64_t key = 0;
    };

    Walked walk(const Layer& layer, const QTransform& parent, double parentOpacity, int& order,
                std::vector<QRect>& dirty);
    void drawTree(QPainter& p, const Layer& layer, const QRect& cull, const QTransform& shift, double inherited);
    // `global` and `cull` (device pixels) tell what part of the layer can show at all.
    void drawOwn(QPainter& p, const Layer& layer, const QTransform& transform, double opacity, const QTransform& global,
                 const QRect& cull);
    // Fills a shape that is a rectangle with holes (the spotlight's dim) as plain rectangles and
    // cached pictures of the holes; false, drawing nothing, for any other shape.
    bool fillHoledRect(QPainter& p, const ShapeLayer& shape, const QTransform& shift, const QTransform& global,
                       const QRect& cull);
    void drawShadowed(QPainter& p, const Layer& layer, const Record& rec, const QTransform& shift, double opacity,
                      const QRect& cull);
    // Draws the layer's content and its shadow into `image` (device pixels from `origin`).
    QImage shadowedPicture(const Layer& layer, const Record& rec, const QRect& area, QPainter::RenderHints hints);
    // The part of the target a change confined to `local` (layer points) repaints, shadow included.
    QRect partialDirty(const Layer& layer, const QTransform& global, const Rect& local, bool shadowed) const;
    void dropRaster(std::uint64_t id);
    void trimRasters();
    QRect deviceRect(const QTransform& t, const QRectF& local) const;

    const Clock& clock_;
    QSize target_;
    double dpr_ = 1;
    bool full_ = true;
    bool animating_ = false;          // the last frame showed an animation, which moves on its own
    const Layer* lastRoot_ = nullptr; // the tree the last frame showed
    std::uint64_t lastEpoch_ = 0;     // Layer::changeEpoch() when it was taken
    double now_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, Record> records_;
    std::unordered_map<std::uint64_t, Raster> rasters_;
    std::unordered_map<std::uint64_t, Hole> holes_; // by what they show
    static constexpr qsizetype rasterBudget = 192 * 1024 * 1024;
    qsizetype rasterBytes_ = 0;
    int rasterBuilds_ = 0;
    std::vector<QRect> lastPainted_;
};

} // namespace brixol
