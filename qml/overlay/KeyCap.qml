import QtQuick
import Brixol

// One key of the combination, drawn like a physical key: a chip with a hard lower edge.
Item {
    id: cap
    property string key
    readonly property bool short_: key.length < 3

    implicitWidth: Math.max(42, label.implicitWidth + (key.length > 1 ? 20 : 0))
    implicitHeight: 42

    Rectangle { // the key's lower edge
        anchors.fill: face
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: face.radius
        color: Qt.rgba(0, 0, 0, 0.14)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 11
        color: Ink.chip
        border.width: 1
        border.color: Qt.rgba(Ink.text.r, Ink.text.g, Ink.text.b, 0.06)
        antialiasing: true
    }
    Text {
        id: label
        objectName: "capText"
        anchors.centerIn: parent
        text: cap.key
        color: Ink.text
        font: cap.short_ ? Qt.font({ family: "DejaVu Sans", pixelSize: 21, weight: Font.DemiBold }) : Font_.head(17)
    }
}
