#pragma once

// Stand-ins for the zoom's stream and the keystroke display, as the tick and the shell see them.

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
        }
    }
    void stop() override
    {
        ++stops;
        running = false;
        display.reset();
        frame = QImage();
        if (onStop)
            onStop();
    }
    bool isRunning() const override { return running; }
    std::optional<std::uint32_t> displayID() const override { return display; }
    const QImage* surface() const override { return frame.isNull() ? nullptr : &frame; }
    std::optional<std::uint32_t> displayIDOf(const ScreenInfo& screen) const override
    {
        return std::uint32_t(screen.name.back().digitValue() + 1);
    }

    bool running = false;
    std::optional<std::uint32_t> display;
    QImage frame;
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

} // namespace brixol
