#pragma once

#include "platform/ActiveWindow.h"

#include <xcb/xcb.h>

namespace brixol {

// _NET_ACTIVE_WINDOW on a connection of its own: read from the root window, and asked for with
// the client message of the EWMH (source: a pager, so the window manager does not treat it as
// focus stealing). Without a window manager that keeps the property, the input focus stands in.
// Errors (a window closed meanwhile) come back on this connection only and are dropped there.
class XcbActiveWindow final : public ActiveWindow {
public:
    // On the display of $DISPLAY, or `display` when given.
    explicit XcbActiveWindow(const char* display = nullptr);
    ~XcbActiveWindow() override;
    XcbActiveWindow(const XcbActiveWindow&) = delete;
    XcbActiveWindow& operator=(const XcbActiveWindow&) = delete;

    std::optional<Id> current() override;
    void activate(Id window) override;
    std::optional<QString> windowClass(Id window) override;

private:
    bool usable() const;
    bool managerKeepsActiveWindow();
    bool exists(Id window);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t activeAtom_ = XCB_NONE;
    xcb_atom_t supportedAtom_ = XCB_NONE;
};

} // namespace brixol
