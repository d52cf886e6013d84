#include "platform/linux/XTestKeyPoster.h"

#include "platform/linux/Xcb.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xtest.h>

#include <vector>

namespace brixol {

Q_LOGGING_CATEGORY(lcXTest, "brixol.keys.post")

namespace {
constexpr std::uint32_t keysymShiftL = 0xffe1;
constexpr std::uint32_t keysymControlL = 0xffe3;
} // namespace

XTestKeyPoster::XTestKeyPoster(const char* display)
{
    const XcbConnection x = connectXcb(display);
    connection_ = x.connection;
    root_ = x.root;
    if (!root_)
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, &xcb_test_id);
    xtest_ = ext && ext->present;
    if (!xtest_)
        qCWarning(lcXTest) << "the X server has no XTEST: no copy, paste or layout correction";
}

XTestKeyPoster::~XTestKeyPoster()
{
    if (connection_)
        xcb_disconnect(connection_);
}

bool XTestKeyPoster::available() const
{
    return xtest_ && connection_ && !xcb_connection_has_error(connection_);
}

// Read at every stroke: the key map changes with the user's layouts. A key of the first group
// wins over one that carries the keysym in a later group only.
std::optional<xcb_keycode_t> XTestKeyPoster::keycodeOf(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = xcbReply(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, std::uint8_t(count)), nullptr));
    if (!reply)
        return std::nullopt;
    const int per = reply->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    std::optional<xcb_keycode_t> later;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < per; ++i)
            if (syms[k * per + i] == keysym) {
                if (i < 2)
                    return xcb_keycode_t(first + k);
                if (!later)
                    later = xcb_keycode_t(first + k);
            }
    return later;
}

bool XTestKeyPoster::keyboardGrabbed()
{
    if (!connection_ || !root_ || xcb_connection_has_error(connection_))
        return false;
    // A grab of ours just let go may still wait in the GUI connection's buffer: a round trip
    // there puts the release before the probe.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        xcb_connection_t* gui = x11->connection();
        xcbReply(xcb_get_input_focus_reply(gui, xcb_get_input_focus(gui), nullptr));
    }
    auto reply = xcbReply(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    if (!reply)
        return false;
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        // Released before this returns (a round trip, not only a flush): a password prompt that
        // asks for the keyboard right after must not find our probe holding it.
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        xcbReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return false;
    }
    return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED || reply->status == XCB_GRAB_STATUS_FROZEN;
}

void XTestKeyPoster::fake(std::uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool XTestKeyPoster::post(const KeyStroke& stroke)
{
    if (!available())
        return false;
    const auto key = keycodeOf(stroke.keysym);
    if (!key) {
        qCWarning(lcXTest) << "no key carries keysym" << Qt::hex << stroke.keysym;
        return false;
    }
    std::vector<xcb_keycode_t> mods;
    if (stroke.modifiers & KeyStroke::Control)
        if (auto c = keycodeOf(keysymControlL))
            mods.push_back(*c);
    if (stroke.modifiers & KeyStroke::Shift)
        if (auto s = keycodeOf(keysymShiftL))
            mods.push_back(*s);
    for (xcb_keycode_t m : mods)
        fake(XCB_KEY_PRESS, m);
    fake(XCB_KEY_PRESS, *key);
    fake(XCB_KEY_RELEASE, *key);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        fake(XCB_KEY_RELEASE, *it);
    // Waits for the server to have taken the events, so a clipboard poll that follows sees them
    // already on their way to the client.
    auto sync = xcbReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return sync != nullptr;
}

} // namespace brixol
