import QtQuick
import Brixol

// A continuous slider over `from` … `to`, 22 points high, always left to right. The track leaves
// 9 points at each end; a value outside the range is drawn outside it. A press emits `moved` with
// the value under the pointer (the fill springs there), a drag emits it as the pointer goes.
Item {
    id: slider
    property real value: 0
    property real from: 0
    property real to: 1
    signal moved(real value)

    implicitWidth: 200
    implicitHeight: 22
    // Its parts are placed by x, which the right-to-left surroundings do not mirror.

    readonly property real track: width - 18
    // The drawn fraction follows the value; it springs only to a fresh press.
    property bool springing: false
    property real f: Kit.fraction(value, from, to)
    Behavior on f {
        enabled: slider.springing
        NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing }
    }

    Rectangle {
        objectName: "track"
        x: 9
        width: slider.track
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Ink.chip
    }
    Rectangle {
        objectName: "fill"
        x: 9
        width: Math.max(0, slider.track * slider.f)
        visible: width > 0
        height: 4
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Ink.text
    }
    Item {
        objectName: "knob"
        x: slider.track * slider.f
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        Rectangle { // shadow: black at 12 %, 1 point lower
            x: -1
            y: 0
            width: 20
            height: 20
            radius: 10
            antialiasing: true
            color: Qt.rgba(0, 0, 0, 0.12)
        }
        Rectangle {
            anchors.fill: parent
            radius: 9
            antialiasing: true
            color: Ink.card
            border.width: 1.5
            border.color: Ink.text
        }
    }
    MouseArea {
        anchors.fill: parent
        preventStealing: true
        // Only the press's own value springs; the spring then runs its course, and a value changed
        // elsewhere afterwards is drawn at once.
        onPressed: (mouse) => {
            slider.springing = true
            slider.moved(Kit.valueAt(mouse.x, slider.width, slider.from, slider.to))
            slider.springing = false
        }
        onPositionChanged: (mouse) => slider.moved(Kit.valueAt(mouse.x, slider.width, slider.from, slider.to))
    }
}
