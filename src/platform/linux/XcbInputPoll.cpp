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
    // state must not look like a held modifier. Mod3 and Mod5 (AltGr, ISO level 3 and 5 shifts)
    // are another modifier: Shift with AltGr is no Shift alone.
    out.modifiers = 0;
    if (mask & XCB_MOD_MASK_SHIFT)
        out.modifiers |= InputSnapshot::Shift;
    if (mask & XCB_MOD_MASK_CONTROL)
        out.modifiers |= InputSnapshot::Control;
    if (mask & XCB_MOD_MASK_1)
        out.modifiers |= InputSnapshot::Alt;
    if (mask & XCB_MOD_MASK_4)
        out.modifiers |= InputSnapshot::Super;
    if (mask & (XCB_MOD_MASK_3 | XCB_MOD_MASK_5))
        out.modifiers |= InputSnapshot::Other;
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

std::bitset<256> XcbInputPoll::keyMap()
{
    std::bitset<256> out;
    if (!root_ || xcb_connection_has_error(connection_))
        return out;
    std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> keymap(
        xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr), &std::free);
    if (keymap)
        for (int code = 0; code < 256; ++code)
            out[std::size_t(code)] = (keymap->keys[code / 8] >> (code % 8)) & 1;
    return out;
}

InputPoll::ModifierKeys XcbInputPoll::modifierKeys()
{
    if (!root_ || xcb_connection_has_error(connection_))
        return modifierKeys_;
    // X tells every client when the keyboard mapping changes; nothing else is selected on this
    // connection.
    bool changed = !modifierKeysRead_;
    while (auto* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
            changed = true;
        std::free(event);
    }
    if (changed)
        readModifierKeys();
    return modifierKeys_;
}

void XcbInputPoll::readModifierKeys()
{
    constexpr xcb_keysym_t shiftL = 0xffe1, shiftR = 0xffe2, controlL = 0xffe3, controlR = 0xffe4;
    modifierKeysRead_ = true;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, xcb_keycode_t(first), std::uint8_t(count)), nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0) {
        qCWarning(lcInput) << "cannot read the keyboard mapping; Shift and Ctrl are taken at their usual keys";
        modifierKeys_ = {std::bitset<256>().set(50).set(62), std::bitset<256>().set(37).set(105)};
        return;
    }
    ModifierKeys found;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < perCode; ++j) {
            const xcb_keysym_t sym = syms[i * perCode + j];
            if (sym == shiftL || sym == shiftR)
                found.shift.set(std::size_t(first + i));
            else if (sym == controlL || sym == controlR)
                found.control.set(std::size_t(first + i));
        }
    modifierKeys_ = found;
}

} // namespace brixol
