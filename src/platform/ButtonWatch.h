#pragma once

#include "core/Published.h"

#include <functional>
#include <map>
#include <memory>

namespace brixol {

// Every press of a mouse button anywhere on the desktop, as it happens, for as long as someone
// listens: a poll of the buttons misses a click shorter than its interval (a touchpad tap).
// Several tools listen at once (the popover, the hub, the box, the translation card, the stage),
// each with its own subscription.
class ButtonWatch {
public:
    // X button numbers. The wheel's steps (4 to 7) are no presses and never reported; the side
    // buttons (8, 9 and beyond) are.
    enum Button : int { left = 1, middle = 2, right = 3 };
    using Handler = std::function<void(int button)>;

    // A click that closes a panel when it lands outside it: the left or the right button. The
    // middle button pastes the primary selection and the side buttons navigate; neither is aimed
    // at the panel's neighbour the way a click is.
    static bool isOutsideClickButton(int button) { return button == left || button == right; }

    ButtonWatch() = default;
    virtual ~ButtonWatch();
    ButtonWatch(const ButtonWatch&) = delete;
    ButtonWatch& operator=(const ButtonWatch&) = delete;

    // Reports every press to `onPress` until the returned subscription is reset or destroyed.
    // Listeners are called in the order they were added; one may stop itself or another, or add
    // one, from its handler. An empty subscription (false) when the desktop cannot report
    // presses; the handler is then never called.
    Subscription listen(Handler onPress);
    bool listening() const;

protected:
    // Switches the reporting of presses on when the first listener comes and off when the last
    // goes. False when presses cannot be reported.
    virtual bool watch(bool on) = 0;
    // The implementation hands every press here, on the main thread.
    void report(int button);

private:
    struct Listeners {
        explicit Listeners(ButtonWatch* o) : owner(o) {}
        ButtonWatch* owner;
        int nextId = 0;
        std::map<int, std::shared_ptr<Handler>> handlers;
    };
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>(this);
};

} // namespace brixol
