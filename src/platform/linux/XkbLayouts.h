#pragma once

#include "platform/KeyboardLayouts.h"
#include "platform/XkbKeymap.h"

#include <xcb/xcb.h>

#include <memory>

struct xkb_context;

namespace brixol {

// The X server's key map through xkbcommon-x11, re-read at every groups(); the layout codes come
// from the root window's _XKB_RULES_NAMES. The active group is switched with a group lock, as
// the desktop's own layout switcher does.
class XkbLayouts final : public KeyboardLayouts {
public:
    explicit XkbLayouts(const char* display = nullptr);
    ~XkbLayouts() override;
    XkbLayouts(const XkbLayouts&) = delete;
    XkbLayouts& operator=(const XkbLayouts&) = delete;

    std::vector<KeyboardGroup> groups() override;
    QString text(int group, const char* keyName, bool shifted) const override;
    bool select(int group) override;

    // The layout list of the server's rules names ("us,ara"); empty when not set.
    QString layoutNames();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xkb_context* context_ = nullptr;
    std::int32_t device_ = -1;
    std::unique_ptr<XkbKeymap> keymap_;
};

} // namespace brixol
