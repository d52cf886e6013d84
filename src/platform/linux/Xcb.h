#pragma once

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace brixol {

// A connection of a service's own to the X server (DISPLAY, or `display`), with the root window
// of its default screen. `root` is XCB_NONE when the server cannot be reached; the connection
// must still be disconnected.
struct XcbConnection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

inline XcbConnection connectXcb(const char* display = nullptr)
{
    int screenNumber = 0;
    XcbConnection x;
    x.connection = xcb_connect(display, &screenNumber);
    if (xcb_connection_has_error(x.connection))
        return x;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        x.root = it.data->root;
    return x;
}

// An xcb reply, freed with the C allocator it came from.
template <class T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <class T> XcbReply<T> xcbReply(T* reply)
{
    return XcbReply<T>(reply, &std::free);
}

// Selects the XInput2 events in `mask` (XCB_INPUT_XI_EVENT_MASK_*) of every master device on the
// root window; a mask of 0 deselects them. The caller flushes.
inline void selectRootXiEvents(xcb_connection_t* connection, xcb_window_t root, std::uint32_t mask)
{
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } events{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(connection, root, 1, &events.head);
}

} // namespace brixol
