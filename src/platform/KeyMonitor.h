#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace brixol {

// One key going down (or, with `up`, coming up) in another program's window.
struct KeyPress {
    std::uint8_t code = 0;      // X key code (evdev code + 8): the key's position, not its letter
    std::uint8_t modifiers = 0; // InputSnapshot::Modifier bits held when it went down
    bool up = false;
};

// How a held key repeats: after `delay` seconds, then every `interval`.
struct KeyRepeat {
    double delay = 0.66;
    double interval = 0.04;
};

// Sees the keys the user types into other programs, for the keystroke display. Keys that another
// program takes for itself with a keyboard grab (a lock screen, a password prompt) and keys typed
// into the program's own windows never reach the handler.
class KeyMonitor {
public:
    using Handler = std::function<void(const KeyPress&)>;

    virtual ~KeyMonitor() = default;
    // Whether install() can succeed on this desktop.
    virtual bool available() const = 0;
    // Starts calling `onKey` on the main thread, in the order the keys were typed. False when the
    // monitor cannot be installed; installing twice replaces the handler.
    virtual bool install(Handler onKey) = 0;
    virtual void remove() = 0;
    virtual bool installed() const = 0;

    // The desktop's repeat for `code`; nothing when that key does not repeat (a modifier, or
    // repeat switched off). The monitor reports no repeats itself: a held key goes down once.
    virtual std::optional<KeyRepeat> repeatOf(std::uint8_t code) const = 0;
    // Whether `code` is still down and still typed where it went down: the focus has not moved and
    // nothing has shown the monitor a grab since. A repeat is shown only while this holds.
    virtual bool stillHeld(std::uint8_t code) = 0;
};

} // namespace brixol
