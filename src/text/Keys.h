#pragma once

#include "platform/ActiveWindow.h"
#include "platform/InputPoll.h"
#include "platform/KeyPoster.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace brixol {

class Scheduler;

// What the text tools ask of the focused program, whatever keys that program wants for it.
enum class Chord { copy, paste, selectToLineStart };

// Synthetic keystrokes for the text tools: the chord each kind of window understands, and
// waiting until the user has let go of the modifiers (a Ctrl+C posted while Shift is still held
// arrives as Ctrl+Shift+C).
class Keys {
public:
    // A terminal emulator, by the class part of its WM_CLASS (matched exactly). Terminals read
    // Ctrl+C as an interrupt, so they never get it; those that copy with Ctrl+Shift+C get that.
    struct Terminal {
        const char* windowClass;
        bool copiesWithCtrlShiftC;
    };
    static const std::vector<Terminal>& terminals();

    // The keystroke that does `chord` in a window of class `windowClass` (none: the class could
    // not be read). None when such a window has no key for it: a terminal without a copy key,
    // and any window that cannot be told apart from one.
    static std::optional<KeyStroke> strokeFor(Chord chord, const std::optional<QString>& windowClass);

    static constexpr double recheckInterval = 0.025;
    static constexpr int maxTries = 41; // the 41st re-check acts whatever is held, ~1.025 s in

    Keys(KeyPoster& poster, ActiveWindow& active, InputPoll& input, Scheduler& scheduler);

    // Posts `chord` to the active window; false when nothing was posted.
    bool post(Chord chord);
    // Runs `action` on the main thread once no Shift, Control, Alt or Super is held (Caps Lock,
    // Num Lock and the layout group never count), or after the try limit. Always exactly once,
    // unless `owner` is destroyed first.
    void afterModifiersReleased(QObject* owner, std::function<void()> action, int tries = 0);

    KeyPoster& poster() { return poster_; }

    // Keys posted while another client holds the keyboard (a password prompt, a lock screen) would
    // go into that client: nothing is posted then. `ours` tells whether the grab is this
    // program's own (a panel of ours holds the keyboard); `refused` tells the user.
    void setGuard(std::function<bool()> ours, std::function<void()> refused);
    // Another client holds the keyboard.
    bool heldElsewhere();
    // Whether a tool may send keys now; when another client holds the keyboard the user is told,
    // and the tool sends nothing at all.
    bool reachable();

private:
    KeyPoster& poster_;
    ActiveWindow& active_;
    InputPoll& input_;
    Scheduler& scheduler_;
    std::function<bool()> ours_;
    std::function<void()> refused_;
};

} // namespace brixol
