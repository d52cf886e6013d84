import QtQuick
import Brixol

// A toggle chip: symbol and title centred on a capsule 30 points high that takes the width it is
// given; dark with light content while on. A click emits `toggled`.
Item {
    id: chip
    property string icon
    property string title
    property bool isOn: false
    signal toggled

    implicitWidth: content.implicitWidth + 22
    implicitHeight: 30

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: chip.isOn ? Ink.text : Ink.chip
        Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            sourceSize: Qt.size(13, 13)
            source: "image://icon/" + chip.icon + "?color=" + encodeURIComponent((chip.isOn ? Ink.onText : Ink.text).toString())
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, chip.width - 22 - 19)
            text: chip.title
            font: Font_.body(12, chip.isOn ? "Bold" : "Medium")
            color: chip.isOn ? Ink.onText : Ink.text
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.toggled()
    }
}
