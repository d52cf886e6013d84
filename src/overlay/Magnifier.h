#pragma once

#include "core/Geometry.h"
#include "overlay/ZoomStream.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"

#include <QObject>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace brixol {

// The zoom's one live screen stream: at most one display is captured at a time, and the newest
// frame of that stream is kept for the overlay that shows the zoom. Main thread only; the frames
// reach it through the capture service, which hands them over on the main thread.
class Magnifier : public QObject, public ZoomStream {
    Q_OBJECT
public:
    explicit Magnifier(ScreenCapture& capture, QObject* parent = nullptr);
    ~Magnifier() override;
    Magnifier(const Magnifier&) = delete;
    Magnifier& operator=(const Magnifier&) = delete;

    // Streams the display of `screen` unless it streams already or a start is under way, so the
    // tick may call it every time.
    void start(const ScreenInfo& screen) override;
    // Forgets the stream and its frame. A start under way is not cancelled: its stream is dropped
    // when it arrives.
    void stop() override;
    bool isRunning() const override { return stream_ != nullptr || starting_; }
    bool starting() const { return starting_; }

    // The display being captured or being started; absent when idle.
    std::optional<DisplayID> displayID() const override { return displayID_; }
    // The display of a screen; absent when the screen has none.
    static std::optional<DisplayID> displayID(const ScreenInfo& screen);
    std::optional<DisplayID> displayIDOf(const ScreenInfo& screen) const override { return displayID(screen); }

    // The newest frame of the current stream; absent until it sends one.
    const std::shared_ptr<const ScreenFrame>& surface() const { return surface_; }
    const ScreenFrame* frame() const override { return surface_.get(); }

    // The part of the screen the zoom shows now (a contents rectangle from zoomContentsRect), so
    // the next frames arrive already cropped and scaled.
    void aim(const Rect& contents) override;
    void presentInto(std::uint32_t window) override;

    // Called on the main thread when a start fails.
    std::function<void(const CaptureError&)> onError;
    void setOnError(std::function<void(const CaptureError&)> handler) override { onError = std::move(handler); }

    // The part of the captured screen that fills the view when zoomed by `factor` about `at`
    // (view points, y upwards) in a view of `bounds`: unit coordinates with the origin at the
    // bottom-left corner. The point under the centre stays where it is on screen.
    static Rect zoomContentsRect(double factor, Point at, Size bounds);
    // The part of `frame`'s image that shows `contents` of the screen, in the image's unit
    // coordinates (origin at the bottom-left): what the zoom layer's contents rectangle becomes.
    static Rect frameContentsRect(const Rect& contents, const ScreenFrame& frame);
    // A unit rectangle (origin at the bottom-left) as pixels of an image whose rows run top to
    // bottom.
    static QRectF imagePixels(const Rect& unit, QSize imageSize);

private:
    void frameArrived(std::shared_ptr<const ScreenFrame> frame);
    void streamStopped(std::uint64_t stream, const CaptureError& error);

    ScreenCapture& capture_;
    std::unique_ptr<ScreenStream> stream_;
    std::optional<DisplayID> displayID_;
    bool starting_ = false;
    std::shared_ptr<const ScreenFrame> surface_;
    Rect aim_{0, 0, 1, 1};
    std::uint32_t presentWindow_ = 0;
};

} // namespace brixol
