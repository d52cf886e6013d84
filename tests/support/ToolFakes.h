#pragma once

// Stand-ins for the zoom's stream and the keystroke display, as the tick and the shell see them.

#include "overlay/Keystrokes.h"
#include "overlay/ZoomStream.h"

#include <functional>

namespace brixol {

class FakeZoomStream final : public ZoomStream {
public:
    void start(const ScreenInfo& screen) override
    {
        ++starts;
        startedOn = screen.name;
        if (!running || display != displayIDOf(screen)) {
            running = true;
            display = displayIDOf(screen);
            latest = ScreenFrame(); // a new stream has sent nothing yet
        }
    }
    void stop() override
    {
        ++stops;
        running = false;
        display.reset();
        latest = ScreenFrame();
        if (onStop)
            onStop();
    }
    bool isRunning() const override { return running; }
    std::optional<DisplayID> displayID() const override { return display; }
    const ScreenFrame* frame() const override { return latest.image.isNull() && !latest.presented ? nullptr : &latest; }
    std::optional<DisplayID> displayIDOf(const ScreenInfo& screen) const override { return screen.name; }
    void aim(const Rect& contents) override { aimed = contents; }
    void presentInto(std::uint32_t window) override { presentedInto = window; }
    std::uint32_t presentedInto = 0;
    void setOnError(std::function<void(const CaptureError&)> f) override { onError = std::move(f); }
    std::function<void(const CaptureError&)> onError;

    bool running = false;
    std::optional<DisplayID> display;
    ScreenFrame latest;
    Rect aimed{0, 0, 1, 1};
    int starts = 0;
    int stops = 0;
    QString startedOn;
    std::function<void()> onStop;
};

class FakeKeyDisplay final : public KeyDisplay {
public:
    bool isActive() const override { return active; }
    bool trusted() const override { return isTrusted; }
    void setActive(bool on) override
    {
        active = on;
        ++switches;
    }
    void requestTrust() override
    {
        if (onRequestTrust)
            onRequestTrust();
    }

    bool active = false;
    bool isTrusted = true;
    int switches = 0;
    std::function<void()> onRequestTrust;
};

// The keystroke capsule's window, as state.
class FakeKeySurface final : public KeySurface {
public:
    void setFrame(const Rect& f) override { frame = f; }
    void orderFront() override
    {
        visible = true;
        ++fronts;
    }
    void orderOut() override { visible = false; }
    bool isVisible() const override { return visible; }
    void setAlpha(double a) override { alphaValue = a; }
    double alpha() const override { return alphaValue; }

    Rect frame;
    bool visible = false;
    double alphaValue = 1;
    int fronts = 0;
};

} // namespace brixol
