#include "platform/linux/XcbStackWatch.h"
#include "platform/linux/Xcb.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace brixol {

XcbStackWatch::XcbStackWatch(const WindowStack& ours) : ours_(ours)
{
    const XcbConnection x = connectXcb();
    connection_ = x.connection;
    if (!x.root)
        return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, x.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
}

XcbStackWatch::~XcbStackWatch()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

void XcbStackWatch::setOnForeignRestack(std::function<void()> onRestack)
{
    onRestack_ = std::move(onRestack);
}

void XcbStackWatch::drain()
{
    bool foreign = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        xcb_window_t window = XCB_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window; break;
        case XCB_CONFIGURE_NOTIFY: window = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window; break;
        case XCB_CIRCULATE_NOTIFY: window = reinterpret_cast<xcb_circulate_notify_event_t*>(event)->window; break;
        default: break;
        }
        // Our own raises come back here too; only another program's window counts.
        if (window != XCB_NONE && !ours_.isOwnWindow(window))
            foreign = true;
        std::free(event);
    }
    if (foreign && onRestack_)
        onRestack_();
}

} // namespace brixol
