import QtQuick
import Brixol

// A section heading of a settings page, with 12 points above it and 2 below.
Text {
    property string title
    text: title
    topPadding: 12
    bottomPadding: 2
    font: Font_.head(12)
    color: Ink.mute
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.ceil(font.pixelSize * 1.25)
}
