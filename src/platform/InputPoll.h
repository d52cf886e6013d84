#pragma once

#include "core/Geometry.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

namespace brixol {

// What the pointer, the mouse buttons and the keyboard are doing right now.
struct InputSnapshot {
    // Other: a modifier that is none of the four, such as AltGr (X's Mod3 and Mod5).
    enum Modifier : std::uint8_t { Shift = 1, Control = 2, Alt = 4, Super = 8, Other = 16 };

    Point pointer; // global points, y upwards
    bool left = false;
    bool right = false;
    bool middle = false;        // X button 2; the wheel's buttons 4 and 5 are no held button
    std::uint8_t modifiers = 0; // Modifier bits; Caps Lock, Num Lock and the layout group never show
    std::bitset<256> keys;      // X key codes held down, when asked for
    // Presses of the left and right buttons since the poll began, counted from the devices' own
    // events, so a press and release that both fall between two polls still count.
    std::uint32_t leftPresses = 0;
    std::uint32_t rightPresses = 0;
    // A drag of the left button on a window whose presses the poll holds (InputPoll::holdPresses):
    // where it went down, every movement, and where it went up, in order, since the last poll.
    struct HeldEvent {
        enum Kind : std::uint8_t { down, drag, up };
        Kind kind = down;
        Point at; // global points, y upwards
        std::uint64_t window = 0;
    };
    std::vector<HeldEvent> held;

    bool has(Modifier m) const { return (modifiers & m) != 0; }
};

// Read once per tick. No event monitor: the state is asked for, so nothing is missed; only a held
// drag's events (holdPresses) wait for the poll.
class InputPoll {
public:
    virtual ~InputPoll() = default;
    // The key map costs a second request; only the key gestures need it.
    virtual InputSnapshot poll(bool withKeys = false) = 0;

    // The X key codes held down now, read on their own when a gesture needs them.
    virtual std::bitset<256> keyMap() { return poll(true).keys; }

    // Every key code the keyboard mapping binds to Shift_L or Shift_R, and to Control_L or
    // Control_R; read again after the mapping changes (another layout, xmodmap).
    struct ModifierKeys {
        std::bitset<256> shift;
        std::bitset<256> control;
    };
    virtual ModifierKeys modifierKeys() = 0;
    // Calls `onActivity` once, on the main thread, at the next movement, button or modifier key
    // of any device, wherever it goes (grabs included); other keys, which change nothing an
    // input snapshot shows, do not count. A later call replaces it, an empty one stops
    // watching. False when the desktop cannot tell: then nobody may wait for it.
    virtual bool watchActivity(std::function<void()> onActivity) = 0;
    // From now on a press of the left button on `window` (a native window id), and the drag that
    // follows, go to this poll and to no client: the snapshots report them (`held`), read with
    // the poll that costs nothing more. While the window lets the mouse through, presses pass it
    // by as before. False when the desktop cannot do this; the window's own mouse events then go
    // on as before.
    virtual bool holdPresses(std::uint64_t window)
    {
        (void)window;
        return false;
    }
};

} // namespace brixol
