#pragma once

#include "platform/InputPoll.h"

#include <QRect>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace brixol {

// Polls the X server on a connection of its own: the pointer query and the key map are sent
// together and answered in one round trip. The same connection takes the XInput2 raw events of
// every device on the root window: they count the button presses between polls and tell a
// waiting watcher that something moved or a modifier changed. Raw events are read only by a poll or while a watcher
// waits, so a running tick costs no extra wake-ups. The drags it holds come there too: their
// events wait in the socket for the next poll, where a toolkit would wake for every one of them,
// and while the drag moves they tell the pointer without a round trip.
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
    bool watchActivity(std::function<void()> onActivity) override;
    bool holdPresses(std::uint64_t window) override;

    // X's modifier and button mask to the program's modifiers and buttons.
    static void applyMask(std::uint16_t mask, InputSnapshot& out);

private:
    // Reads every raw event waiting; true when there was any.
    bool drainRaw();
    void takeEvents();
    void onReadable();
    // The key is bound to a modifier (Shift, Lock, Control, Mod1 to Mod5).
    bool isModifierKey(std::uint32_t code);

    // A point of the root window (X pixels, y down) in global points, y upwards.
    Point global(double rootX, double rootY) const;
    std::function<QRect()> primaryGeometry_;
    void readModifierKeys();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    ModifierKeys modifierKeys_;
    bool modifierKeysRead_ = false;
    bool mappingChanged_ = false;
    std::bitset<256> modifierMap_;
    bool modifierMapRead_ = false;
    std::uint8_t xiOpcode_ = 0;
    bool raw_ = false;             // the raw events are selected
    bool pendingActivity_ = false; // events came before the watcher; it is told on the next turn
    std::uint32_t leftPresses_ = 0;
    std::uint32_t rightPresses_ = 0;
    std::vector<InputSnapshot::HeldEvent> held_;
    bool dragging_ = false;   // a held press is down
    Point dragAt_;            // where the held drag's last event left the pointer
    bool otherInput_ = false; // a button, a modifier key or the mapping changed since the last query
    InputSnapshot known_;     // what the last query found
    std::function<void()> onActivity_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace brixol
