#pragma once

#include "core/Clock.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/Scheduler.h"
#include "core/SmartInk.h"
#include "overlay/InkHost.h"
#include "platform/ScreenCapture.h"
#include "settings/Ink.h"
#include "settings/Settings.h"

#include <QObject>

#include <optional>
#include <vector>

namespace brixol {

// One screen's overlay: the layer tree of everything drawn above the other windows (the zoom's
// picture, the spotlight, the ink, the trail, the halo, click waves and locate bursts, the region
// selection) and the operations that change it. Points are the view's: global points minus the
// screen's origin, y upwards. The window that shows the tree is OverlayWindow.
class OverlayView : public QObject {
    Q_OBJECT
public:
    // Reusable trail segments.
    static constexpr int trailSegments = 44;

    struct TrailPoint {
        Point p;
        double k; // remaining life: 1 for a sample of this tick, falling to 0
    };

    OverlayView(Size size, Settings& settings, const Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);

    Size size() const { return size_; }
    Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    void resize(Size size);

    const std::shared_ptr<Layer>& root() const { return root_; }

    // Pointer effects, fed by the tick.
    void applyStyle();
    void moveHalo(std::optional<Point> to, bool pressed);
    void updateSpot(bool show, std::optional<Point> hole);
    void updateTrail(const std::vector<TrailPoint>& trail);
    void ripple(Point at, bool right);
    void locate(Point at);

    // The zoom: shows the screen magnified by `factor` about `at` from the newest frame, or hides
    // the zoom layer.
    void updateZoom(std::optional<double> factor, Point at, const ScreenFrame* surface);

    // Drawing and region selection, fed by the window while it takes the mouse.
    // Points are the view's; keys are X key codes (physical keys, whatever the layout).
    struct Key {
        static constexpr int escape = 9;
        static constexpr int one = 10; // 1 to 4 are 10 to 13
        static constexpr int backspace = 22;
        static constexpr int c = 54;
    };
    void setHost(InkHost* host) { host_ = host; }
    InkHost* host() const { return host_; }
    void mouseDown(Point p);
    void mouseDragged(Point p);
    void mouseUp(Point p);
    void keyDown(int keyCode);
    // Enter and leave the selection look; the shell calls them for every overlay.
    void beginSelect();
    void endSelect();
    // Replaces a marker stroke by marks over the text rectangles (view points), growing from the
    // right when the stroke was drawn from right to left.
    void replace(const std::shared_ptr<ShapeLayer>& stroke, const std::vector<Rect>& rects, bool fromRight);
    // The crosshair shows while drawing or selecting.
    bool wantsCrosshair() const;

    // The layers, bottom to top: zoomLayer, spot, spotEdge, ink, trailBox, halo, then transient ones.
    const std::shared_ptr<Layer> zoomLayer = Layer::make();
    const std::shared_ptr<ShapeLayer> spot = ShapeLayer::make();
    const std::shared_ptr<ShapeLayer> spotEdge = ShapeLayer::make();
    const std::shared_ptr<Layer> ink = Layer::make();
    const std::shared_ptr<Layer> trailBox = Layer::make();
    std::vector<std::shared_ptr<ShapeLayer>> trailPool;
    const std::shared_ptr<Layer> halo = Layer::make();
    const std::shared_ptr<ShapeLayer> selDim = ShapeLayer::make();
    const std::shared_ptr<ShapeLayer> selEdge = ShapeLayer::make();

    QString styleKey;
    std::optional<Point> lastSpot = Point{-1, -1};
    bool lastSpotShown = false;
    bool haloPressed = false;
    Point start;
    std::vector<Point> points;
    std::shared_ptr<ShapeLayer> current;
    bool selecting = false;

    // What the effects use of the settings; a stored value that is not finite or not positive
    // counts as the default, so a hand-edited file cannot blow the layers up.
    double effectSize() const;
    double spotRadius() const;
    double dimAlpha() const;

signals:
    // What wantsCrosshair() says may have changed.
    void cursorChanged();

private:
    void update(Point p);
    void snap(const std::shared_ptr<ShapeLayer>& stroke, const SmartShape& shape);
    // Fades a replaced stroke out and takes it off the screen once it is invisible.
    void retire(const std::shared_ptr<ShapeLayer>& stroke, double duration, double removeAfter);
    std::vector<std::shared_ptr<ShapeLayer>> ringLayers(double radius, Accent accent, RingStyle style, Size in) const;
    void burst(Point at, double from, double to, double duration, double delay, RingStyle style);
    void layout();

    struct StyleInputs {
        Accent accent;
        RingStyle ringStyle;
        double size;
        bool operator==(const StyleInputs&) const = default;
    };
    std::optional<StyleInputs> styleInputs_;
    // The smoothed stroke as far as it is settled: its start and a curve through every point but
    // the last, grown by one curve a move instead of built again from every point.
    QPainterPath smoothed_;
    std::size_t smoothedPoints_ = 0; // the points it has taken
    int smoothedShown_ = -1;         // its element count when the stroke last showed it, if it did
    int shownSegments_ = 0;
    const ScreenFrame* lastPresented_ = nullptr;
    int presentedFrames_ = 0;

    Settings& s_;
    const Clock& clock_;
    Scheduler& scheduler_;
    Size size_;
    InkHost* host_ = nullptr;
    const std::shared_ptr<Layer> root_ = Layer::make();
};

} // namespace brixol
