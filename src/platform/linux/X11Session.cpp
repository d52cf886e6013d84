#include "platform/linux/X11Session.h"

#include <xcb/xcb.h>

#include <memory>
#include <string>

namespace brixol {

X11Session::X11Session(QProcessEnvironment env) : env_(std::move(env)) {}

QString X11Session::problem() const
{
    // Without a session type, a Wayland display means a Wayland session even when DISPLAY is set:
    // that is XWayland, where the pointer and the other programs' windows cannot be seen.
    const QString type = env_.value("XDG_SESSION_TYPE");
    if (type == "wayland" || (type.isEmpty() && !env_.value("WAYLAND_DISPLAY").isEmpty()))
        return "Brixol needs an X11 session; this is a Wayland session. Log in with an X11 (Xorg) session.";
    const QString display = env_.value("DISPLAY");
    if (display.isEmpty())
        return "Brixol needs an X11 display, and DISPLAY is not set.";

    int screen = 0;
    const QByteArray name = display.toLocal8Bit();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(name.constData(), &screen),
                                                                   &xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return QString("Brixol cannot connect to the X display %1.").arg(display);

    const std::string atomName = "_NET_WM_CM_S" + std::to_string(screen);
    auto cookie = xcb_intern_atom(c.get(), 1, uint16_t(atomName.size()), atomName.c_str());
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(xcb_intern_atom_reply(c.get(), cookie, nullptr),
                                                                   &free);
    xcb_window_t owner = XCB_NONE;
    if (atom && atom->atom != XCB_NONE) {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
            xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), atom->atom), nullptr), &free);
        if (reply)
            owner = reply->owner;
    }
    if (owner == XCB_NONE)
        return QString("Brixol needs a compositing manager (such as picom), and none runs on the X display %1.")
            .arg(display);
    return {};
}

} // namespace brixol
