#pragma once

#include "platform/InputPoll.h"

#include <QRect>

#include <functional>

struct xcb_connection_t;

namespace brixol {

// Polls the X server on a connection of its own: the pointer query and the key map are sent
// together and answered in one round trip.
class XcbInputPoll final : public InputPoll {
public:
    // `primaryGeometry` gives the primary screen in X pixels, for the y-up conversion.
    explicit XcbInputPoll(std::function<QRect()> primaryGeometry);
    ~XcbInputPoll() override;
    XcbInputPoll(const XcbInputPoll&) = delete;
    XcbInputPoll& operator=(const XcbInputPoll&) = delete;

    InputSnapshot poll(bool withKeys = false) override;
    std::bitset<256> keyMap() override;
    ModifierKeys modifierKeys() override;

    // X's modifier and button mask to the program's modifiers and buttons.
    static void applyMask(std::uint16_t mask, InputSnapshot& out);

private:
    std::function<QRect()> primaryGeometry_;
    void readModifierKeys();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    ModifierKeys modifierKeys_;
    bool modifierKeysRead_ = false;
};

} // namespace brixol
