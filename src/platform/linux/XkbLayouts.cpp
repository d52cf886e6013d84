#include "platform/linux/XkbLayouts.h"

#include "platform/linux/Xcb.h"

#include <QLoggingCategory>

#include <cstring>
// The C header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace brixol {

Q_LOGGING_CATEGORY(lcLayouts, "brixol.text.layouts.x11")

XkbLayouts::XkbLayouts(const char* display)
{
    const XcbConnection x = connectXcb(display);
    connection_ = x.connection;
    root_ = x.root;
    if (!root_)
        return;
    if (!xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        qCWarning(lcLayouts) << "the X server has no XKB: no layout correction";
        return;
    }
    device_ = xkb_x11_get_core_keyboard_device_id(connection_);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
}

XkbLayouts::~XkbLayouts()
{
    keymap_.reset();
    if (context_)
        xkb_context_unref(context_);
    if (connection_)
        xcb_disconnect(connection_);
}

QString XkbLayouts::layoutNames()
{
    if (!root_)
        return {};
    static constexpr char name[] = "_XKB_RULES_NAMES";
    auto atom =
        xcbReply(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_NONE)
        return {};
    auto reply = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply || reply->format != 8)
        return {};
    // rules \0 model \0 layout \0 variant \0 options
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    return parts.size() > 2 ? QString::fromUtf8(parts.at(2)) : QString();
}

std::vector<KeyboardGroup> XkbLayouts::groups()
{
    if (!context_ || device_ < 0)
        return {};
    xkb_keymap* map = xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    keymap_ = std::make_unique<XkbKeymap>(map, layoutNames().split(',', Qt::KeepEmptyParts));
    return keymap_->groups();
}

QString XkbLayouts::text(int group, const char* keyName, bool shifted) const
{
    return keymap_ ? keymap_->text(group, keyName, shifted) : QString();
}

bool XkbLayouts::select(int group)
{
    if (!context_ || group < 0)
        return false;
    const xcb_void_cookie_t cookie =
        xcb_xkb_latch_lock_state_checked(connection_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, std::uint8_t(group), 0, 0, 0);
    xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

} // namespace brixol
