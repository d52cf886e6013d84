#pragma once

#include <cstdint>

namespace brixol {

// One synthetic key press, named by the key's keysym (X11's portable key name): modifiers down,
// the key down and up, modifiers up.
struct KeyStroke {
    enum Modifier : std::uint8_t { Shift = 1, Control = 2 };

    std::uint32_t keysym = 0;
    std::uint8_t modifiers = 0;

    bool operator==(const KeyStroke&) const = default;
};

// Posts key strokes to whatever window has the keyboard focus, as if typed.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // The desktop accepts synthetic keys from this program (an X11 session with XTest).
    virtual bool available() const = 0;
    // False when nothing was posted (no such key on the keyboard, or no synthetic input).
    virtual bool post(const KeyStroke& stroke) = 0;
    // A client holds the keyboard (a password prompt, a lock screen, or a window of this program):
    // keys posted now would go to that client, whatever window is in front.
    virtual bool keyboardGrabbed() = 0;
};

} // namespace brixol
