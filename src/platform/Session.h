#pragma once

#include <QString>

namespace brixol {

// Whether the desktop session can host the program: an X11 session with a compositing manager.
class Session {
public:
    virtual ~Session() = default;
    // Empty when the session is fit; otherwise one sentence naming what is missing.
    virtual QString problem() const = 0;
};

} // namespace brixol
