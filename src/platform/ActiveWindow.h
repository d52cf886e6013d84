#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace brixol {

// The window the window manager shows as active (_NET_ACTIVE_WINDOW): remembered before the
// program takes the mouse and keyboard for a region selection, and handed back afterwards.
class ActiveWindow {
public:
    using Id = std::uint32_t;

    virtual ~ActiveWindow() = default;
    // None when no window is active or the window manager does not say.
    virtual std::optional<Id> current() = 0;
    // Asks the window manager to activate `window`. A window closed meanwhile is no error: the
    // request is dropped.
    virtual void activate(Id window) = 0;
    // The class part of the window's WM_CLASS ("XTerm"), as the program set it; none when it
    // cannot be read.
    virtual std::optional<QString> windowClass(Id window)
    {
        (void)window;
        return std::nullopt;
    }
};

} // namespace brixol
