#include "platform/linux/XcbInputPoll.h"
#include "platform/linux/Xcb.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace brixol {

Q_LOGGING_CATEGORY(lcInput, "brixol.input")

XcbInputPoll::XcbInputPoll(std::function<QRect()> primaryGeometry) : primaryGeometry_(std::move(primaryGeometry))
{
    const XcbConnection x = connectXcb();
    connection_ = x.connection;
    root_ = x.root;
    if (!root_) {
        qCWarning(lcInput) << "cannot reach the X server; the pointer will read as still";
        return;
    }
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!xi || !xi->present)
        return;
    // 2.2: raw events keep coming while another client grabs (a menu, a drag, a password
    // prompt). They only count presses and wake the tick here; nothing typed is read.
    auto version =
        xcbReply(xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return;
    xiOpcode_ = xi->major_opcode;
    selectRootXiEvents(connection_, root_,
                       XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    notifier_->setEnabled(false);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
    raw_ = true;
}

XcbInputPoll::~XcbInputPoll()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

Point XcbInputPoll::global(double rootX, double rootY) const
{
    const QRect primary = primaryGeometry_();
    return {rootX - primary.x(), primary.y() + primary.height() - rootY};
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
    out.middle = mask & XCB_BUTTON_MASK_2;
}

InputSnapshot XcbInputPoll::poll(bool withKeys)
{
    InputSnapshot out;
    if (!root_ || xcb_connection_has_error(connection_))
        return out;
    // A held drag's own events say where the pointer went. While they are all the devices did
    // since the last poll (no other button, no modifier key), nothing else changed: no need to
    // ask the server.
    if (!withKeys && dragging_) {
        takeEvents();
        if (dragging_ && !held_.empty() && !otherInput_) {
            out = known_;
            out.pointer = dragAt_;
            out.left = true;
            out.leftPresses = leftPresses_;
            out.rightPresses = rightPresses_;
            out.held = std::exchange(held_, {});
            return out;
        }
    }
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
        out.pointer = global(pointer->root_x, pointer->root_y);
        applyMask(pointer->mask, out);
    }
    if (keymap)
        for (int code = 0; code < 256; ++code)
            out.keys[std::size_t(code)] = (keymap->keys[code / 8] >> (code % 8)) & 1;
    // After the replies: every event the server sent before answering is queued by now, so a
    // press the button mask shows is counted in the same poll.
    takeEvents();
    otherInput_ = false;
    out.leftPresses = leftPresses_;
    out.rightPresses = rightPresses_;
    // The server's word corrects the drag's: a grab ends without a release when its window goes.
    dragging_ = dragging_ && out.left;
    dragAt_ = out.pointer;
    known_ = out;
    known_.keys.reset();
    out.held = std::exchange(held_, {});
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
    // X tells every client when the keyboard mapping changes; the raw events read on the way
    // are counted as the poll counts them.
    takeEvents();
    const bool changed = !modifierKeysRead_ || std::exchange(mappingChanged_, false);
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

bool XcbInputPoll::isModifierKey(std::uint32_t code)
{
    if (!modifierMapRead_) {
        modifierMapRead_ = true;
        modifierMap_.reset();
        auto mapping =
            xcbReply(xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
        if (!mapping) {
            // Unknown: every key may be one.
            modifierMap_.set();
        } else {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
            const int count = xcb_get_modifier_mapping_keycodes_length(mapping.get());
            for (int i = 0; i < count; ++i)
                if (codes[i] != 0)
                    modifierMap_.set(codes[i]);
        }
    }
    return code < modifierMap_.size() && modifierMap_.test(code);
}

void XcbInputPoll::takeEvents()
{
    if (drainRaw() && onActivity_ && !pendingActivity_) {
        // Someone else's read took what the watcher waits for.
        pendingActivity_ = true;
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { onReadable(); }, Qt::QueuedConnection);
    }
}

bool XcbInputPoll::drainRaw()
{
    bool any = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        auto event = xcbReply(raw);
        if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            otherInput_ = true;
            mappingChanged_ = true;
            modifierMapRead_ = false;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (ge->extension != xiOpcode_)
            continue;
        if (ge->event_type == XCB_INPUT_BUTTON_PRESS || ge->event_type == XCB_INPUT_MOTION ||
            ge->event_type == XCB_INPUT_BUTTON_RELEASE) {
            // A held drag: only the left button's presses are held, and only they send these.
            const auto* held = reinterpret_cast<const xcb_input_button_press_event_t*>(ge);
            const auto kind = ge->event_type == XCB_INPUT_BUTTON_PRESS ? InputSnapshot::HeldEvent::down
                              : ge->event_type == XCB_INPUT_MOTION     ? InputSnapshot::HeldEvent::drag
                                                                       : InputSnapshot::HeldEvent::up;
            dragAt_ = global(held->root_x / 65536.0, held->root_y / 65536.0);
            dragging_ = kind != InputSnapshot::HeldEvent::up;
            held_.push_back({kind, dragAt_, held->event});
            any = true;
            continue;
        }
        if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            // Typing changes nothing the tick draws; a modifier may (the hub's hold, the
            // gestures).
            const auto code = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(ge)->detail;
            if (!isModifierKey(code))
                continue;
        }
        any = true;
        if (ge->event_type != XCB_INPUT_RAW_MOTION)
            otherInput_ = true;
        if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const auto button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(ge)->detail;
            if (button == 1)
                ++leftPresses_;
            else if (button == 3)
                ++rightPresses_;
        }
    }
    return any;
}

bool XcbInputPoll::holdPresses(std::uint64_t window)
{
    if (!raw_ || xcb_connection_has_error(connection_))
        return false;
    // Whatever the modifiers. The drag's events queue up on this connection, which nothing
    // watches while the tick runs: each poll reads them all, every movement of a quick stroke.
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_MOTION |
                               XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE;
    const std::uint32_t anyModifier = 1u << 31;
    auto reply = xcbReply(xcb_input_xi_passive_grab_device_reply(
        connection_,
        xcb_input_xi_passive_grab_device(connection_, XCB_CURRENT_TIME, xcb_window_t(window), XCB_NONE, 1,
                                         XCB_INPUT_DEVICE_ALL_MASTER, 1, 1, XCB_INPUT_GRAB_TYPE_BUTTON,
                                         XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask,
                                         &anyModifier),
        nullptr));
    // The reply lists the modifier combinations that could not be grabbed (another client's).
    if (!reply || reply->num_modifiers != 0) {
        qCInfo(lcInput) << "could not hold the presses on window" << window << "; its own mouse events serve";
        return false;
    }
    // Qt selects the pointer events of every device on its windows, the physical ones (slaves)
    // too, and drops a slave's motion unless it is a tablet: the grab above does not cover them,
    // and a drag would still wake Qt for every movement. Its window keeps the master pointer's
    // events, which are all it uses, and the grab takes them during a drag.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        xcb_connection_t* qt = x11->connection();
        const std::uint32_t pointer = XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE |
                                      XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_ENTER |
                                      XCB_INPUT_XI_EVENT_MASK_LEAVE;
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } every{{XCB_INPUT_DEVICE_ALL, 1}, 0}, masters{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, pointer};
        xcb_input_xi_select_events(qt, xcb_window_t(window), 1, &every.head);
        xcb_input_xi_select_events(qt, xcb_window_t(window), 1, &masters.head);
        xcb_flush(qt);
    }
    return true;
}

bool XcbInputPoll::watchActivity(std::function<void()> onActivity)
{
    if (!raw_ || xcb_connection_has_error(connection_))
        return false;
    onActivity_ = std::move(onActivity);
    notifier_->setEnabled(bool(onActivity_));
    // Events already read into xcb's queue never make the socket readable again.
    if (onActivity_ && drainRaw()) {
        pendingActivity_ = true;
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { onReadable(); }, Qt::QueuedConnection);
    }
    return true;
}

void XcbInputPoll::onReadable()
{
    const bool any = drainRaw();
    if (xcb_connection_has_error(connection_)) {
        qCWarning(lcInput) << "lost the X connection of the input poll";
        raw_ = false;
        notifier_->setEnabled(false);
        // The watcher must not wait for events that will never come.
        if (auto f = std::exchange(onActivity_, {}))
            f();
        return;
    }
    if (!any && !pendingActivity_)
        return;
    pendingActivity_ = false;
    notifier_->setEnabled(false);
    if (auto f = std::exchange(onActivity_, {}))
        f();
}

} // namespace brixol
