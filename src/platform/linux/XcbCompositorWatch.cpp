#include "platform/linux/XcbCompositorWatch.h"
#include "platform/linux/Xcb.h"

#include <xcb/xfixes.h>

#include <string>

namespace brixol {

XcbCompositorWatch::XcbCompositorWatch()
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!screens.rem || !xfixes || !xfixes->present)
        return;
    firstEvent_ = xfixes->first_event;
    // The extension answers nothing until the client has said which version it speaks.
    free(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr));

    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    const auto atom = xcbReply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.c_str()), nullptr));
    if (!atom)
        return;
    xcb_xfixes_select_selection_input(connection_, screens.data->root, atom->atom,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // Asked after the selection is watched, so no change falls between the answer and the events.
    if (const auto owner = xcbReply(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr)))
        running_ = owner->owner != XCB_NONE;
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    drain(); // events that came with the replies are already read from the socket
}

XcbCompositorWatch::~XcbCompositorWatch()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

void XcbCompositorWatch::setOnChanged(std::function<void(bool)> onChanged)
{
    onChanged_ = std::move(onChanged);
}

void XcbCompositorWatch::drain()
{
    const bool was = running_;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY)
            running_ = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->owner != XCB_NONE;
        free(event);
    }
    // A server that went away leaves the socket readable for ever.
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false);
    // Only the state after the burst counts: a manager replacing another is no change.
    if (running_ != was && onChanged_)
        onChanged_(running_);
}

} // namespace brixol
