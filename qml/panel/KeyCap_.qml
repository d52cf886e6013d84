import QtQuick
import Brixol

// A small key cap: the key's text on a rounded chip with a hairline edge, at least 26 × 24
// points, always left to right so "⇧⇧" and "esc" read as typed.
Item {
    id: cap
    property string key

    implicitWidth: Math.max(26, label.implicitWidth + 14)
    implicitHeight: 24

    Rectangle {
        anchors.fill: parent
        radius: 7
        antialiasing: true
        color: Ink.chip
        border.width: 1
        border.color: Ink.line
    }
    Text {
        id: label
        objectName: "key"
        anchors.centerIn: parent
        text: "\u2066" + cap.key + "\u2069"
        font: Qt.font({ family: "DejaVu Sans", pixelSize: 12, weight: Font.DemiBold })
        color: Ink.text
    }
}
