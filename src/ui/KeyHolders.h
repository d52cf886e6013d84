#pragma once

#include <QPointer>
#include <QWindow>

#include <functional>
#include <vector>

namespace brixol {

// The program's windows that take the keyboard, in the order they took it: key panels while
// open, an overlay while the user draws or selects. X gives no focus to a window that the window
// manager does not manage, so the holder grabs the keyboard instead. A grab belongs to the
// client, not to a window: the newest holder takes it from the others, and when it lets go the
// grab goes back to the newest holder still shown, so a panel opened over another does not leave
// the one beneath it deaf once it closes.
class KeyHolders {
public:
    // Grabs the keyboard for `window` (on) or releases the client's grab (off); true when X
    // granted it.
    using Grab = std::function<bool(QWindow& window, bool on)>;

    // The program's one list.
    static KeyHolders& shared();

    explicit KeyHolders(Grab grab = {});

    // Moves the grab to `window` and makes it the newest holder. False when X refused it (the
    // window is not viewable yet, or another client holds the keyboard); the window is then no
    // holder and the grab stays where it was.
    bool take(QWindow& window);
    // `window` holds the keyboard no longer. When it had the grab, the grab goes back at once to
    // the newest holder still shown, or is released when there is none.
    void resign(QWindow& window);

    // `window` has the grab now.
    bool holds(const QWindow& window) const;
    // `window` is one of the holders, with the grab or beneath the newest.
    bool contains(const QWindow& window) const;
    // The holder with the grab; null when the program holds none.
    QWindow* current() const;

    // Tests replace X's grab with their own.
    void setGrab(Grab grab);

private:
    void prune();

    Grab grab_;
    std::vector<QPointer<QWindow>> holders_; // oldest first
    bool grabbed_ = false;                   // the newest holder has the grab
};

} // namespace brixol
