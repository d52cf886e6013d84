#pragma once

#include "platform/KeyPoster.h"

#include <xcb/xcb.h>

#include <optional>

namespace brixol {

// Key strokes through the XTEST extension on a connection of its own. Each key is found by its
// keysym in any group of the server's key map, so Ctrl+C reaches the "c" key while the Arabic
// group is locked; toolkits read such a chord by its Latin keysym.
class XTestKeyPoster final : public KeyPoster {
public:
    explicit XTestKeyPoster(const char* display = nullptr);
    ~XTestKeyPoster() override;
    XTestKeyPoster(const XTestKeyPoster&) = delete;
    XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;

    bool available() const override;
    bool post(const KeyStroke& stroke) override;
    // X11 tells no one who holds the keyboard; the standard test is to ask for the grab (on the
    // root window, which is always viewable) and let go at once when it is granted. A refusal as
    // "already grabbed" or "frozen" means another client has it. A granted probe lasts one round
    // trip; the focused window sees only focus events of the grab modes, which toolkits ignore.
    bool keyboardGrabbed() override;

private:
    std::optional<xcb_keycode_t> keycodeOf(std::uint32_t keysym);
    void fake(std::uint8_t type, xcb_keycode_t code);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool xtest_ = false;
};

} // namespace brixol
