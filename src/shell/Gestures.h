#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

namespace brixol {

// Three tools open from modifier keys alone, with no shortcut registered and no key swallowed:
// holding Shift alone toggles the clipboard box, tapping Shift alone twice corrects the layout
// of the text before the caret, holding Ctrl alone toggles the command hub. The machines only
// read the state of the keyboard and the mouse, once a tick, so they work whichever program is
// in front.
struct Gestures {
    using KeyMap = std::bitset<256>; // by X key code

    // The state of one tick.
    struct Input {
        double now = 0;
        std::uint8_t modifiers = 0; // InputSnapshot::Modifier bits held
        bool buttons = false;       // a mouse button is down
        bool boxOn = false;         // the box's long press is switched on
        bool fixAllowed = false;    // the program is enabled and the layout correction switched on
    };
    // The keys held down, and the key codes the current mapping binds to Shift_L/Shift_R and to
    // Control_L/Control_R. Reading it costs a round trip to the X server.
    struct Keys {
        KeyMap down;
        KeyMap shift;
        KeyMap control;
    };
    using ReadKeys = std::function<Keys()>;

    struct Fired {
        bool box = false;
        bool fix = false;
        bool hub = false;
        bool operator==(const Fired&) const = default;
    };

    // One tick of the three machines, in order: long-press Shift, double-tap Shift, long-press
    // Ctrl. `readKeys` is called only while a machine needs the key map, at most once.
    Fired step(const Input& in, const ReadKeys& readKeys);

    // A key down other than those in `except`; key codes below 8 do not exist in X.
    static bool otherKeyDown(const KeyMap& down, const KeyMap& except);

    // Long-press Shift.
    std::optional<double> shiftStart; // when the current qualifying hold began
    bool shiftDirty = false;          // another key was down during this hold
    bool shiftFired = false;          // the action already ran during this hold
    // Long-press Ctrl.
    std::optional<double> ctrlStart;
    bool ctrlDirty = false;
    bool ctrlFired = false;
    // Double-tap Shift.
    bool optWasDown = false; // Shift alone was down at the previous tick
    bool optDirty = false;   // another key was down during this tap
    double optDownAt = 0;    // when this tap began
    double lastOptTap = 0;   // release time of the previous clean tap; 0 = none
};

} // namespace brixol
