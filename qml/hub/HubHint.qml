import QtQuick
import Brixol

// One key hint of the hub: the keys, in keyboard order, and what they do.
Row {
    id: hint
    property string keys
    property string label
    spacing: 5
    layoutDirection: Qt.RightToLeft
    Text {
        objectName: "hintKeys"
        anchors.verticalCenter: parent.verticalCenter
        text: hint.keys
        color: Ink.text
        font: Qt.font({ family: "DejaVu Sans", pixelSize: 12, weight: Font.DemiBold })
    }
    Text {
        objectName: "hintLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: hint.label
        color: Ink.mute
        font: Font_.body(11)
    }
}
