#include "platform/linux/XiButtonWatch.h"
#include "platform/linux/Xcb.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcButtons, "brixol.shell")

// Buttons 4 to 7 are the wheel's steps.
bool isButton(std::uint32_t detail)
{
    return detail >= 1 && (detail < 4 || detail > 7);
}

} // namespace

XiButtonWatch::XiButtonWatch(QObject* parent) : QObject(parent) {}

XiButtonWatch::~XiButtonWatch()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

bool XiButtonWatch::connectOnce()
{
    if (tried_)
        return ready_;
    tried_ = true;
    const XcbConnection x = connectXcb();
    connection_ = x.connection;
    root_ = x.root;
    if (!root_) {
        qCWarning(lcButtons) << "cannot reach the X server for mouse presses";
        return false;
    }
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!xi || !xi->present) {
        qCWarning(lcButtons) << "the X server lacks XInput2; clicks are seen by polling only";
        return false;
    }
    xiOpcode_ = xi->major_opcode;
    // 2.2: raw presses arrive also while another client grabs the pointer (a menu, a drag).
    auto version =
        xcbReply(xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr));
    if (!version || version->major_version < 2) {
        qCWarning(lcButtons) << "XInput 2 cannot be used; clicks are seen by polling only";
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    ready_ = true;
    return true;
}

bool XiButtonWatch::watch(bool on)
{
    if (!on) {
        if (ready_)
            select(false);
        return true;
    }
    if (!connectOnce())
        return false;
    select(true);
    return true;
}

void XiButtonWatch::select(bool on)
{
    selectRootXiEvents(connection_, root_, on ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0);
    xcb_flush(connection_);
}

void XiButtonWatch::drain()
{
    std::vector<int> pressed;
    while (auto* raw = xcb_poll_for_event(connection_)) {
        if ((raw->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(raw);
            if (ge->extension == xiOpcode_ && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                const std::uint32_t button = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(ge)->detail;
                if (isButton(button))
                    pressed.push_back(int(button));
            }
        }
        std::free(raw);
    }
    if (xcb_connection_has_error(connection_)) {
        notifier_.reset();
        ready_ = false;
        qCWarning(lcButtons) << "lost the X connection for mouse presses";
        return;
    }
    // Only once the queue is empty: a listener may stop the watch.
    for (const int button : pressed)
        report(button);
}

} // namespace brixol
