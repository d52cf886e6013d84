#include "platform/linux/XiKeyMonitor.h"
#include "platform/linux/Xcb.h"

#include "platform/InputPoll.h"
#include "platform/linux/XcbInputPoll.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a field after a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcKeyMonitor, "brixol.keys")

std::uint8_t modifiersOf(std::uint8_t xmask)
{
    InputSnapshot s;
    XcbInputPoll::applyMask(xmask, s);
    return s.modifiers;
}

} // namespace

XiKeyMonitor::XiKeyMonitor(const WindowStack& own, QObject* parent) : QObject(parent), own_(own)
{
    const XcbConnection x = connectXcb();
    connection_ = x.connection;
    root_ = x.root;
    if (!root_) {
        qCWarning(lcKeyMonitor) << "cannot reach the X server; the keystroke display stays off";
        return;
    }

    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection_, &xcb_input_id);
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &xcb_xkb_id);
    if (!xi || !xi->present || !xkb || !xkb->present) {
        qCWarning(lcKeyMonitor) << "the X server lacks XInput2 or XKB; the keystroke display stays off";
        return;
    }
    xiOpcode_ = xi->major_opcode;
    xkbFirstEvent_ = xkb->first_event;
    // 2.0 on purpose: from 2.1 on, the server hands raw events to every client even during
    // another client's keyboard grab, and a typed password would reach the audience.
    auto version =
        xcbReply(xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 0), nullptr));
    auto xkbVersion =
        xcbReply(xcb_xkb_use_extension_reply(connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr));
    if (!version || version->major_version < 2 || !xkbVersion || !xkbVersion->supported) {
        qCWarning(lcKeyMonitor) << "XInput 2 or XKB cannot be used; the keystroke display stays off";
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    ready_ = true;
}

XiKeyMonitor::~XiKeyMonitor()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

bool XiKeyMonitor::install(Handler onKey)
{
    if (!ready_ || xcb_connection_has_error(connection_))
        return false;
    onKey_ = std::move(onKey);
    if (installed_)
        return true;
    select(true);
    auto state = xcbReply(
        xcb_xkb_get_state_reply(connection_, xcb_xkb_get_state(connection_, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    modifiers_ = state ? modifiersOf(state->mods) : 0;
    readRepeat();
    installed_ = true;
    qCInfo(lcKeyMonitor) << "key monitor installed";
    // Events read during the round trip above sit in xcb's queue, where the notifier cannot see them.
    QMetaObject::invokeMethod(
        this, [this] { drain(); }, Qt::QueuedConnection);
    return true;
}

void XiKeyMonitor::remove()
{
    if (!installed_)
        return;
    installed_ = false;
    onKey_ = nullptr;
    select(false);
    drain(); // drops what was already on its way
    qCInfo(lcKeyMonitor) << "key monitor removed";
}

void XiKeyMonitor::select(bool on)
{
    selectRootXiEvents(connection_, root_,
                       on ? XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE : 0);

    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
    details.stateDetails = on ? std::uint16_t(XCB_XKB_STATE_PART_MODIFIER_STATE) : std::uint16_t(0);
    xcb_xkb_select_events_aux(connection_, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0,
                              &details);
    xcb_flush(connection_);
}

void XiKeyMonitor::drain()
{
    if (!connection_)
        return;
    while (auto* raw = xcb_poll_for_event(connection_)) {
        auto event = xcbReply(raw);
        if (!installed_)
            continue;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
            if (ge->extension == xiOpcode_ && ge->event_type == XCB_INPUT_RAW_KEY_PRESS)
                onRawPress(std::uint8_t(reinterpret_cast<const xcb_input_raw_key_press_event_t*>(ge)->detail));
            else if (ge->extension == xiOpcode_ && ge->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                onRawRelease(std::uint8_t(reinterpret_cast<const xcb_input_raw_key_release_event_t*>(ge)->detail));
        } else if (type == xkbFirstEvent_) {
            const auto* any = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event.get());
            if (any->xkbType == XCB_XKB_STATE_NOTIFY)
                modifiers_ = modifiersOf(any->mods);
        }
    }
    if (xcb_connection_has_error(connection_) && ready_) {
        ready_ = false;
        installed_ = false;
        notifier_.reset();
        qCWarning(lcKeyMonitor) << "lost the X connection; the keystroke display stops";
    }
}

void XiKeyMonitor::onRawPress(std::uint8_t code)
{
    const std::optional<std::uint32_t> focus = foreignFocus();
    pressFocus_ = focus.value_or(0);
    if (!focus)
        return;
    // A copy: the handler may remove the monitor.
    const Handler handler = onKey_;
    if (handler)
        handler(KeyPress{code, modifiers_});
}

void XiKeyMonitor::onRawRelease(std::uint8_t code)
{
    const Handler handler = onKey_;
    if (handler)
        handler(KeyPress{code, modifiers_, true});
}

std::optional<std::uint32_t> XiKeyMonitor::foreignFocus()
{
    auto focus = xcbReply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (!focus || own_.isOwnWindow(focus->focus))
        return std::nullopt;
    return focus->focus;
}

void XiKeyMonitor::readRepeat()
{
    auto controls = xcbReply(
        xcb_xkb_get_controls_reply(connection_, xcb_xkb_get_controls(connection_, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    repeatOn_ = controls && (controls->enabledControls & XCB_XKB_BOOL_CTRL_REPEAT_KEYS);
    if (!controls)
        return;
    repeatDelay_ = controls->repeatDelay;
    repeatInterval_ = controls->repeatInterval;
    std::copy(std::begin(controls->perKeyRepeat), std::end(controls->perKeyRepeat), perKeyRepeat_.begin());
}

std::optional<KeyRepeat> XiKeyMonitor::repeatOf(std::uint8_t code) const
{
    if (!repeatOn_ || repeatInterval_ == 0 || !((perKeyRepeat_[code / 8] >> (code % 8)) & 1))
        return std::nullopt;
    return KeyRepeat{repeatDelay_ / 1000.0, repeatInterval_ / 1000.0};
}

bool XiKeyMonitor::stillHeld(std::uint8_t code)
{
    if (!installed_ || xcb_connection_has_error(connection_))
        return false;
    // Events first: a release already on its way ends the repeat.
    drain();
    if (!installed_)
        return false;
    // The key map is the device's own state, grabs or not, so a release this client was not
    // shown (another client took the keyboard meanwhile) still ends the repeat; a focus that
    // moved means the keys go somewhere else now.
    const auto keymapCookie = xcb_query_keymap(connection_);
    const auto focusCookie = xcb_get_input_focus(connection_);
    auto keymap = xcbReply(xcb_query_keymap_reply(connection_, keymapCookie, nullptr));
    auto focus = xcbReply(xcb_get_input_focus_reply(connection_, focusCookie, nullptr));
    if (!keymap || !focus)
        return false;
    const bool down = (keymap->keys[code / 8] >> (code % 8)) & 1;
    return down && focus->focus == pressFocus_ && pressFocus_ != 0;
}

} // namespace brixol
