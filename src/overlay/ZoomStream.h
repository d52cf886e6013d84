#pragma once

#include "core/Geometry.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"

#include <QString>

#include <functional>
#include <optional>

namespace brixol {

// What the tick needs of the zoom's screen stream (the Magnifier): at most one stream of one
// display, and its newest frame.
class ZoomStream {
public:
    // A display is known by its output's name (what RandR and QScreen call it).
    using DisplayID = QString;

    virtual ~ZoomStream() = default;
    // Starts streaming the screen's display unless it already streams or a start is under way.
    virtual void start(const ScreenInfo& screen) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The display being captured or started.
    virtual std::optional<DisplayID> displayID() const = 0;
    // The newest frame of the current stream; null before the first.
    virtual const ScreenFrame* frame() const = 0;
    // The display of a screen; none when it has none.
    virtual std::optional<DisplayID> displayIDOf(const ScreenInfo& screen) const = 0;
    // The part of the screen the zoom shows now (unit coordinates, y up), so frames arrive cropped
    // and scaled for it.
    virtual void aim(const Rect& contents) = 0;
    // Frames drawn by the server straight into `window` (0: handed to the program as pictures).
    virtual void presentInto(std::uint32_t window) = 0;
    // Called on the main thread when a start fails.
    virtual void setOnError(std::function<void(const CaptureError&)> onError) = 0;
};

// What the tick needs of the keystroke display.
class KeyDisplay {
public:
    virtual ~KeyDisplay() = default;
    virtual bool isActive() const = 0;
    virtual bool trusted() const = 0;
    virtual void setActive(bool on) = 0;
    // Asks the system to trust the program with the keyboard, where it has such a thing.
    virtual void requestTrust() {}
};

} // namespace brixol
