// The modifier-key gestures: the three machines, and the tick's step that feeds them and runs
// what they fire.

#include "shell/Gestures.h"

#include "shell/AppDelegate.h"

#include <QLoggingCategory>

namespace brixol {

namespace {

Q_LOGGING_CATEGORY(lcGestures, "brixol.gestures")

constexpr double holdTime = 0.45;
constexpr double tapTime = 0.3;
constexpr double tapGap = 0.4;

const Gestures::KeyMap& realKeyCodes()
{
    static const Gestures::KeyMap mask = ~Gestures::KeyMap(0xFF);
    return mask;
}

} // namespace

bool Gestures::otherKeyDown(const KeyMap& down, const KeyMap& except)
{
    return (down & ~except & realKeyCodes()).any();
}

Gestures::Fired Gestures::step(const Input& in, const ReadKeys& readKeys)
{
    Fired fired;
    std::optional<Keys> keys;
    const auto other = [&](bool control) {
        if (!keys)
            keys = readKeys ? readKeys() : Keys{};
        return otherKeyDown(keys->down, control ? keys->control : keys->shift);
    };
    const bool shiftAlone = in.modifiers == InputSnapshot::Shift;
    const bool controlAlone = in.modifiers == InputSnapshot::Control;
    const double now = in.now;

    // Long-press Shift: the box.
    if (in.buttons || !in.boxOn || !shiftAlone) {
        shiftStart.reset();
        shiftFired = false;
    } else {
        if (!shiftStart) {
            shiftStart = now;
            shiftDirty = false;
        }
        // Once fired, another key changes nothing more in this hold: the key map is not read.
        if (!shiftDirty && !shiftFired) {
            if (other(false)) {
                shiftDirty = true;
            } else if (!shiftFired && now - *shiftStart > holdTime) {
                shiftFired = true;
                fired.box = true;
            }
        }
    }

    // Double-tap Shift: the layout correction.
    if (shiftAlone && !in.buttons) {
        if (!optWasDown) {
            optDownAt = now;
            optDirty = false;
        }
        // A tap held this long is no tap whether another key comes or not.
        if (!optDirty && now - optDownAt < tapTime && other(false))
            optDirty = true;
        optWasDown = true;
    } else if (optWasDown) {
        if (optDirty) {
            lastOptTap = 0;
        } else if (now - optDownAt < tapTime && in.modifiers == 0) {
            if (now - lastOptTap < tapGap) {
                lastOptTap = 0;
                fired.fix = in.fixAllowed;
            } else {
                lastOptTap = now;
            }
        } else {
            lastOptTap = 0;
        }
        optWasDown = false;
    }

    // Long-press Ctrl: the hub. No setting is consulted.
    if (in.buttons || !controlAlone) {
        ctrlStart.reset();
        ctrlFired = false;
    } else {
        if (!ctrlStart) {
            ctrlStart = now;
            ctrlDirty = false;
        }
        if (!ctrlDirty && !ctrlFired) {
            if (other(true)) {
                ctrlDirty = true;
            } else if (!ctrlFired && now - *ctrlStart > holdTime) {
                ctrlFired = true;
                fired.hub = true;
            }
        }
    }
    return fired;
}

void AppDelegate::runGestures(double now, const InputSnapshot& input)
{
    const Gestures::Input in{now, input.modifiers, input.left || input.right || input.middle, s.boxOn(),
                             s.enabled() && s.layoutFix()};
    const Gestures::Fired fired = gestures.step(in, [this] {
        const InputPoll::ModifierKeys codes = platform.input->modifierKeys();
        return Gestures::Keys{platform.input->keyMap(), codes.shift, codes.control};
    });
    // Each after the machines have run, so a tool that opens cannot disturb this tick's state.
    if (fired.box) {
        qCInfo(lcGestures) << "Shift held alone: toggle the box";
        if (tools.toggleBox)
            tools.toggleBox();
    }
    if (fired.fix) {
        qCInfo(lcGestures) << "Shift tapped twice: correct the layout";
        if (tools.fixLayout)
            tools.fixLayout();
    }
    if (fired.hub) {
        qCInfo(lcGestures) << "Ctrl held alone: toggle the hub";
        if (tools.toggleHub)
            tools.toggleHub();
    }
}

} // namespace brixol
