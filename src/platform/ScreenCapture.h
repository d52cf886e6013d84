#pragma once

#include "core/Geometry.h"
#include "platform/Screens.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace brixol {

// Why the screen could not be captured.
struct CaptureError {
    enum class Kind {
        displayGone,  // the screen is not (or no longer) part of the display
        noConnection, // the X server cannot be reached, or the connection broke
        noComposite,  // the X server lacks the Composite extension
        noRender,     // the X server lacks the XRender extension (or a version with transforms)
        noCompositor, // no compositing manager runs, so windows have no pictures of their own
    };
    Kind kind = Kind::noConnection;
    QString detail; // technical, for the log

    // For the log, in English.
    QString describe() const;
    // For the person in front of the screen, in the program's language.
    QString reason() const;
};

// One captured picture of a screen: a part of the screen, stretched to the stream's full output
// size. The cursor and the program's own windows are never in it.
struct ScreenFrame {
    std::uint64_t stream = 0; // the stream that made it
    QImage image;             // rows top to bottom; may share memory with the X server until released
    // The part of the screen the image shows, in unit coordinates of the screen with the origin at
    // its bottom-left corner.
    Rect contents{0, 0, 1, 1};
    // Shown by the X server in the stream's window (see ScreenStream::presentInto): no image.
    bool presented = false;
};

// A running stream. Destroying it stops it; it must not outlive the capture that made it.
class ScreenStream {
public:
    virtual ~ScreenStream() = default;
    virtual std::uint64_t id() const = 0;
    // The part of the screen later frames show (unit coordinates, origin at the bottom-left, like a
    // layer's contents rectangle). The whole screen until set. Scaling happens where the pixels
    // are, so the picture does not cross to the program at the screen's size only to be cropped.
    virtual void setContents(const Rect& unitRect) = 0;
    // Later frames are drawn by the server straight into `window` (an X window of the screen's
    // size) instead of crossing to the program; 0 hands their pictures to the program again.
    virtual void presentInto(std::uint32_t window) = 0;
    // Once it returns, no frame or stop of this stream is delivered any more.
    virtual void stop() = 0;
};

// Pictures of the screen as it shows, without the cursor and without the program's own windows:
// a live stream for the zoom, and single pictures of a region for the text tools. Every callback
// runs on the main thread, and only while `owner` lives.
class ScreenCapture {
public:
    struct StreamHandlers {
        // The newest frame; frames the main thread had no time for are dropped, never queued.
        std::function<void(std::shared_ptr<const ScreenFrame>)> frame;
        // The stream ended without being asked to (the display went away, the server broke).
        std::function<void(std::uint64_t stream, const CaptureError&)> stopped;
    };
    // Either a running stream or the reason there is none.
    using Started = std::function<void(std::unique_ptr<ScreenStream>, std::optional<CaptureError>)>;
    using Grabbed = std::function<void(QImage, std::optional<CaptureError>)>;

    virtual ~ScreenCapture() = default;

    // Starts streaming `screen` at its pixel size, at most 60 frames a second. Asynchronous:
    // `started` is called once, later.
    virtual void startStream(const ScreenInfo& screen, QObject* owner, StreamHandlers handlers, Started started) = 0;
    // One picture of `rect` (global points, y upwards) on `screen`, at the screen's pixel size.
    virtual void grab(const ScreenInfo& screen, const Rect& rect, QObject* owner, Grabbed done) = 0;
};

inline QString CaptureError::describe() const
{
    QString what;
    switch (kind) {
    case Kind::displayGone: what = "the display is not part of the shareable content"; break;
    case Kind::noConnection: what = "cannot reach the X server"; break;
    case Kind::noComposite: what = "the X server has no Composite extension"; break;
    case Kind::noRender: what = "the X server has no usable XRender extension"; break;
    case Kind::noCompositor: what = "no compositing manager runs"; break;
    }
    return detail.isEmpty() ? what : what + " (" + detail + ")";
}

inline QString CaptureError::reason() const
{
    switch (kind) {
    case Kind::displayGone: return "الشاشة المطلوبة لم تعد متصلة.";
    case Kind::noConnection: return "تعذّر الاتصال بخادم العرض X لالتقاط الشاشة.";
    case Kind::noComposite: return "خادم العرض X لا يدعم امتداد Composite اللازم لالتقاط الشاشة.";
    case Kind::noRender: return "خادم العرض X لا يدعم امتداد XRender اللازم لالتقاط الشاشة.";
    case Kind::noCompositor: return "لا يعمل مدير تركيب للنوافذ (مثل picom)، والتقاط الشاشة يحتاج إليه.";
    }
    return {};
}

} // namespace brixol
