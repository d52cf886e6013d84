#pragma once

#include "platform/CompositorWatch.h"

#include <QSocketNotifier>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

namespace brixol {

// Follows the owner of the _NET_WM_CM_Sn selection of the default screen, which a compositing
// manager holds while it runs, on a connection of its own: XFixes reports each change of owner,
// also the one when the manager's window is destroyed or its client ends without a word.
class XcbCompositorWatch final : public CompositorWatch {
public:
    XcbCompositorWatch();
    ~XcbCompositorWatch() override;
    XcbCompositorWatch(const XcbCompositorWatch&) = delete;
    XcbCompositorWatch& operator=(const XcbCompositorWatch&) = delete;

    bool running() const override { return running_; }
    void setOnChanged(std::function<void(bool running)> onChanged) override;

private:
    void drain();

    xcb_connection_t* connection_ = nullptr;
    std::uint8_t firstEvent_ = 0;
    bool running_ = true; // a display that cannot be watched is taken as the start-up found it
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(bool)> onChanged_;
};

} // namespace brixol
