import QtQuick
import Brixol

// A check box followed by its title, 9 points apart, in the direction of its surroundings; the
// row is only as wide as its content, all of which takes the click. A click emits `toggled`.
Item {
    id: row
    property string title
    property bool isOn: false
    signal toggled

    implicitWidth: box.width + 9 + label.implicitWidth
    // The title's line, not the face's much taller natural line height, sets the row's height.
    implicitHeight: Math.max(box.height, label.lineHeight)

    component Quick: ColorAnimation {
        duration: Motion.quick.duration
        easing: Motion.quick.easing
    }

    Rectangle {
        id: box
        objectName: "box"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: 5
        antialiasing: true
        color: row.isOn ? Ink.text : "transparent"
        border.width: 1.5
        border.color: Qt.rgba(Ink.mute.r, Ink.mute.g, Ink.mute.b, row.isOn ? 0 : 0.6)
        Behavior on color { Quick { } }
        Image {
            objectName: "check"
            anchors.centerIn: parent
            width: 12
            height: 12
            sourceSize: Qt.size(12, 12)
            source: "image://icon/checkmark?color=" + encodeURIComponent(Ink.onText.toString())
            opacity: row.isOn ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.quick.duration; easing: Motion.quick.easing } }
        }
    }
    Text {
        id: label
        objectName: "title"
        anchors.left: box.right
        anchors.leftMargin: 9
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font: Font_.body(13)
        color: Ink.text
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25)
    }
    // Only the box, the gap and the title take the click, not the space beside them.
    MouseArea {
        anchors.left: parent.left
        width: row.implicitWidth
        height: parent.height
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled()
    }
}
