#pragma once

#include <QIcon>
#include <QRect>

#include <functional>
#include <optional>

namespace brixol {

// The program's icon in the desktop's tray.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void show() = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    // Called on a left or right click.
    virtual void setOnClick(std::function<void()> onClick) = 0;
    // Where the icon sits on screen (Qt's y-down pixels), when the tray tells.
    virtual std::optional<QRect> geometry() const = 0;
};

} // namespace brixol
