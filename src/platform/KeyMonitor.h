#pragma once

#include <cstdint>
#include <functional>

namespace brixol {

// One key going down in another program's window.
struct KeyPress {
    std::uint8_t code = 0;      // X key code (evdev code + 8): the key's position, not its letter
    std::uint8_t modifiers = 0; // InputSnapshot::Modifier bits held when it went down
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
};

} // namespace brixol
