import QtQuick
import Brixol

// A capsule on/off switch, 40 × 24 points (48 × 28 when `big`), always left to right: on is the
// knob at the right end. A click emits `toggled`; the caller flips the value it binds to `isOn`.
Item {
    id: sw
    property bool isOn: false
    property bool big: false
    signal toggled

    implicitWidth: big ? 48 : 40
    implicitHeight: big ? 28 : 24
    // Its parts are placed by x, which the right-to-left surroundings do not mirror.

    component Spring: NumberAnimation {
        duration: Motion.snappy.duration
        easing: Motion.snappy.easing
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: sw.isOn ? Ink.text : Ink.chip
        Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
    }
    Item {
        id: knob
        objectName: "knob"
        readonly property real d: sw.height - 6
        width: d
        height: d
        y: 3
        x: sw.isOn ? sw.width - 3 - d : 3
        Behavior on x { Spring { } }
        Rectangle { // shadow: black at 15 %, 1 point lower
            x: -0.5
            y: 0.5
            width: parent.width + 1
            height: parent.height + 1
            radius: height / 2
            antialiasing: true
            color: Qt.rgba(0, 0, 0, 0.15)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            antialiasing: true
            color: sw.isOn ? Ink.onText : Ink.dyn(0xFFFFFF, 0x77777D)
            Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: sw.toggled()
    }
}
