import QtQuick
import Brixol

// One line of the gesture legend: the key cap in a 44-point column, how the keys are used in a
// 50-point column (none when `kind` is empty), then what the gesture does.
Item {
    id: row
    property string keys
    property string kind
    property string title

    implicitWidth: 44 + 10 + (kind.length > 0 ? 50 + 10 : 0) + titleText.implicitWidth
    // The title's line, not the face's much taller natural line height, sets the row's height.
    implicitHeight: Math.max(cap.height, titleText.lineHeight) + 14

    KeyCap_ {
        id: cap
        objectName: "cap"
        key: row.keys
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: kindText
        objectName: "kind"
        visible: row.kind.length > 0
        x: 0
        anchors.left: parent.left
        anchors.leftMargin: 44 + 10
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        text: row.kind
        font: Font_.body(12)
        color: Ink.mute
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25)
    }
    Text {
        id: titleText
        objectName: "title"
        anchors.left: parent.left
        anchors.leftMargin: row.kind.length > 0 ? 44 + 10 + 50 + 10 : 44 + 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font: Font_.body(13)
        color: Ink.text
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25)
    }
}
