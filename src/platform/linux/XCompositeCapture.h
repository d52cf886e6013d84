#pragma once

#include "platform/ScreenCapture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brixol {

// The screen as the compositing manager shows it, rebuilt from the X server's own pictures of each
// window (XComposite) over the root background, leaving out the program's own windows; the cursor
// is never part of a window's picture. Cropping and scaling happen on the server (XRender) and the
// result comes back through shared memory (MIT-SHM) where the server offers it.
//
// Everything X runs on one thread with a connection of its own, started at the first request.
class XCompositeCapture final : public ScreenCapture {
public:
    // `ownWindows` lists the program's own X windows; it is called on the capture thread.
    explicit XCompositeCapture(std::function<std::vector<std::uint32_t>()> ownWindows);
    ~XCompositeCapture() override;
    XCompositeCapture(const XCompositeCapture&) = delete;
    XCompositeCapture& operator=(const XCompositeCapture&) = delete;

    void startStream(const ScreenInfo& screen, QObject* owner, StreamHandlers handlers, Started started) override;
    void grab(const ScreenInfo& screen, const Rect& rect, QObject* owner, Grabbed done) override;

    class Worker;

private:
    std::unique_ptr<Worker> worker_;
};

} // namespace brixol
