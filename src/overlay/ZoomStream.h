#pragma once

#include "platform/Screens.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace brixol {

// What the tick needs of the zoom's screen stream (the Magnifier): at most one stream of one
// display, and its newest frame.
class ZoomStream {
public:
    virtual ~ZoomStream() = default;
    // Starts streaming the screen's display unless it already streams or a start is under way.
    virtual void start(const ScreenInfo& screen) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The display being captured or started.
    virtual std::optional<std::uint32_t> displayID() const = 0;
    // The newest frame of the current stream; null before the first.
    virtual const QImage* surface() const = 0;
    // The display of a screen; none when it has none.
    virtual std::optional<std::uint32_t> displayIDOf(const ScreenInfo& screen) const = 0;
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
