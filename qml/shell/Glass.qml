import QtQuick
import Brixol

// The backdrop of every floating surface: a translucent card with a hairline edge. X11 has no
// blur behind windows, so the card is nearly opaque to keep text readable over anything.
Rectangle {
    color: Qt.rgba(Ink.card.r, Ink.card.g, Ink.card.b, 0.94)
    border.width: 0.5
    border.color: Ink.line
    antialiasing: true
}
