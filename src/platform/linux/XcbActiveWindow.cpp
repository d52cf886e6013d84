#include "platform/linux/XcbActiveWindow.h"
#include "platform/linux/Xcb.h"

#include <QLoggingCategory>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace brixol {

Q_LOGGING_CATEGORY(lcActive, "brixol.activewindow")

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto reply =
        xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

XcbActiveWindow::XcbActiveWindow(const char* display)
{
    const XcbConnection x = connectXcb(display);
    connection_ = x.connection;
    root_ = x.root;
    if (!root_) {
        qCWarning(lcActive) << "no X connection: the active window is not remembered";
        return;
    }
    activeAtom_ = atom(connection_, "_NET_ACTIVE_WINDOW");
    supportedAtom_ = atom(connection_, "_NET_SUPPORTED");
}

XcbActiveWindow::~XcbActiveWindow()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool XcbActiveWindow::usable() const
{
    return connection_ && !xcb_connection_has_error(connection_) && root_ != XCB_NONE;
}

// Asked each time: a window manager can start or be replaced while the program runs.
bool XcbActiveWindow::managerKeepsActiveWindow()
{
    if (activeAtom_ == XCB_NONE || supportedAtom_ == XCB_NONE)
        return false;
    auto reply = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, supportedAtom_, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (atoms[i] == activeAtom_)
            return true;
    return false;
}

bool XcbActiveWindow::exists(Id window)
{
    xcb_generic_error_t* error = nullptr;
    auto reply =
        xcbReply(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), &error));
    std::free(error);
    return reply != nullptr;
}

std::optional<ActiveWindow::Id> XcbActiveWindow::current()
{
    if (!usable())
        return std::nullopt;
    if (managerKeepsActiveWindow()) {
        auto reply = xcbReply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
            return std::nullopt;
        const Id id = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return id != XCB_NONE ? std::optional<Id>(id) : std::nullopt;
    }
    auto focus = xcbReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == root_)
        return std::nullopt;
    return focus->focus;
}

void XcbActiveWindow::activate(Id window)
{
    if (!usable() || window == XCB_NONE)
        return;
    // Checked first so a closed window is dropped quietly; one closing right after is ignored by
    // the window manager, or its error lands on this connection and is dropped below.
    if (!exists(window)) {
        qCDebug(lcActive) << "window" << Qt::hex << window << "is gone; nothing to reactivate";
        return;
    }
    if (managerKeepsActiveWindow()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeAtom_;
        event.data.data32[0] = 2; // source: a pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = XCB_NONE;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_void_cookie_t cookie =
            xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::free(xcb_request_check(connection_, cookie));
    }
    xcb_flush(connection_);
    // Nothing reads this connection's events: drop whatever errors came back.
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_))
        std::free(e);
}

// The focus can rest on a child of the client window (without a window manager), so the
// nearest ancestor that carries WM_CLASS answers.
std::optional<QString> XcbActiveWindow::windowClass(Id window)
{
    if (!usable())
        return std::nullopt;
    xcb_window_t w = window;
    for (int depth = 0; depth < 8 && w != XCB_NONE && w != root_; ++depth) {
        auto reply = xcbReply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0) {
            // "instance\0class\0": the class is the second string.
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
            const int n = xcb_get_property_value_length(reply.get());
            const QByteArray value(bytes, n);
            const int split = value.indexOf('\0');
            if (split < 0 || split + 1 >= n)
                return std::nullopt;
            QByteArray cls = value.mid(split + 1);
            if (const int end = cls.indexOf('\0'); end >= 0)
                cls.truncate(end);
            return cls.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromLatin1(cls));
        }
        auto tree = xcbReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, w), nullptr));
        if (!tree)
            return std::nullopt;
        w = tree->parent;
    }
    return std::nullopt;
}

} // namespace brixol
