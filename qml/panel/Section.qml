import QtQuick
import Brixol

// A section heading of a settings page, with 12 points above it and 2 below. One line high: the
// face's natural line height is far taller than the line it draws.
Text {
    property string title
    text: title
    height: topPadding + lineHeight + bottomPadding
    verticalAlignment: Text.AlignVCenter
    topPadding: 12
    bottomPadding: 2
    font: Font_.head(12)
    color: Ink.mute
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(font.pixelSize * 1.25)
}
