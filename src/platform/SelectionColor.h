#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace brixol {

// The desktop-wide colour in which selected text is drawn, kept as one value string ("r g b name",
// components 0 to 1) beside the colour itself.
class SelectionColor {
public:
    virtual ~SelectionColor() = default;
    // The value string stored last; none when no colour is chosen or it cannot be read.
    virtual std::optional<QString> value() const = 0;
    // Stores `value` and selects text in `color` from now on; none removes the choice, giving
    // the desktop's own colour back. False when nothing could be written.
    virtual bool setValue(const std::optional<QString>& value, const QColor& color) = 0;
};

} // namespace brixol
