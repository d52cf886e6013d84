#include "platform/linux/XcbInputPoll.h"
#include "platform/linux/Xcb.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace brixol {

Q_LOGGING_CATEGORY(lcInput, "brixol.input")

XcbInputPoll::XcbInputPoll(std::function<QRect()> primaryGeometry) : primaryGeometry_(std::move(primaryGeometry))
{
    const XcbConnection x = connectXcb();
    connection_ = x.connection;
    root_ = x.root;
    if (!root_)
        qCWarning(lcInput) << "cannot reach the X server; the pointer will read as still";
}

XcbInputPoll::~XcbInputPoll()
{
    if (connection_)
        xcb_disconnect(connection_);
}

void XcbInputPoll::applyMask(std::uint16_t mask, InputSnapshot& out)
{
    // Lock (Caps Lock), Mod2 (Num Lock) and the group bits are left out: a presenter's keyboard
    // state must not look like a held modifier.
    out.modifiers = 0;
    if (mask & XCB_MOD_MASK_SHIFT)
        out.modifiers |= InputSnapshot::Shift;
    if (mask & XCB_MOD_MASK_CONTROL)
        out.modifiers |= InputSnapshot::Control;
    if (mask & XCB_MOD_MASK_1)
        out.modifiers |= InputSnapshot::Alt;
    if (mask & XCB_MOD_MASK_4)
        out.modifiers |= InputSnapshot::Super;
    out.left = mask & XCB_BUTTON_MASK_1;
    out.right = mask & XCB_BUTTON_MASK_3;
}

InputSnapshot XcbInputPoll::poll(bool withKeys)
{
    InputSnapshot out;
    if (!root_ || xcb_connection_has_error(connection_))
        return out;
    const auto pointerCookie = xcb_query_pointer(connection_, root_);
    // Both requests go out before either answer is read: one round trip.
    std::optional<xcb_query_keymap_cookie_t> keymapCookie;
    if (withKeys)
        keymapCookie = xcb_query_keymap(connection_);
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(connection_, pointerCookie, nullptr), &std::free);
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        keymapCookie ? xcb_query_keymap_reply(connection_, *keymapCookie, nullptr) : nullptr, &std::free);
    if (pointer) {
        const QRect primary = primaryGeometry_();
        out.pointer = {double(pointer->root_x - primary.x()), double(primary.y() + primary.height() - pointer->root_y)};
        applyMask(pointer->mask, out);
    }
    if (keymap)
        for (int code = 0; code < 256; ++code)
            out.keys[std::size_t(code)] = (keymap->keys[code / 8] >> (code % 8)) & 1;
    return out;
}

} // namespace brixol
