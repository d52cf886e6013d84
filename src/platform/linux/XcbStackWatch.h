#pragma once

#include "platform/StackWatch.h"
#include "platform/WindowStack.h"

#include <QSocketNotifier>

#include <memory>

struct xcb_connection_t;

namespace brixol {

// Watches the root window's children on a connection of its own (SubstructureNotify): a window
// that is not ours being mapped, raised or restacked is reported.
class XcbStackWatch final : public StackWatch {
public:
    explicit XcbStackWatch(const WindowStack& ours);
    ~XcbStackWatch() override;
    XcbStackWatch(const XcbStackWatch&) = delete;
    XcbStackWatch& operator=(const XcbStackWatch&) = delete;

    void setOnForeignRestack(std::function<void()> onRestack) override;

private:
    void drain();

    const WindowStack& ours_;
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onRestack_;
};

} // namespace brixol
