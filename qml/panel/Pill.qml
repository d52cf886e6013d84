import QtQuick
import Brixol

// A capsule push button: 32 points high, as wide as its title and 18 points either side; filled
// with the text colour and set in bold while `selected`. A click emits `clicked`, which the caller
// answers (the settings panel, the box panel, the translation card).
Item {
    id: pill
    property string title
    property bool selected: false
    signal clicked

    implicitWidth: label.implicitWidth + 36
    implicitHeight: 32

    Rectangle {
        objectName: "capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: pill.selected ? Ink.text : Ink.chip
        Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
    }
    Text {
        id: label
        objectName: "title"
        anchors.centerIn: parent
        text: pill.title
        font: Font_.body(13, pill.selected ? "Bold" : "Medium")
        color: pill.selected ? Ink.onText : Ink.text
        // The Arabic face's own line height is about twice its size; the panel's rows are not.
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25)
        wrapMode: Text.NoWrap
    }
    MouseArea {
        objectName: "hit"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: (mouse) => {
            // Only the capsule takes the click, not the corners beside its rounded ends.
            const r = height / 2
            const cx = Math.min(Math.max(mouse.x, r), width - r)
            const dx = mouse.x - cx, dy = mouse.y - r
            if (dx * dx + dy * dy <= r * r)
                pill.clicked()
        }
    }
}
