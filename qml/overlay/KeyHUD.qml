import QtQuick
import Brixol
import "qrc:/qml/shell"

// The keystroke capsule at the bottom of its panel. Right to left as a whole: the shortcut's name
// at the right end, then a divider, the key caps (read left to right, modifiers first) and the
// repeat counter at the left end. A new combination replaces the capsule; a repeat only counts.
Item {
    id: hud
    required property QtObject m

    width: 900
    height: 160
    LayoutMirroring.enabled: false

    property Item current: null

    function sync() {
        if (!m.present) {
            if (current)
                current.leave()
            current = null
            return
        }
        if (current && current.sig === m.signature) {
            current.count = m.count
            return
        }
        // At most one capsule on its way out: in a burst of typing the older ones are already
        // covered, and every one of them would be drawn again on each frame of its exit.
        for (let i = stage.children.length - 1; i >= 0; --i) {
            const old = stage.children[i]
            if (old.leaving)
                old.destroy()
        }
        if (current)
            current.leave()
        current = capsule.createObject(stage, { sig: m.signature, keys: m.keys, label: m.label, count: m.count })
    }

    Connections {
        target: hud.m
        function onComboChanged() { hud.sync() }
    }
    Component.onCompleted: sync()

    Item {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        anchors.margins: 20
    }

    Component {
        id: capsule
        Item {
            id: cap
            objectName: "capsule"
            property string sig
            property var keys: []
            property string label
            property int count: 1
            property bool leaving: false

            width: row.implicitWidth + 32
            height: row.implicitHeight + 24
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom

            // Comes in from 10 points lower, faded and at 0.85; leaves the same way.
            opacity: 0
            scale: 0.85
            transform: Translate { id: shift; y: 10 }
            Component.onCompleted: enter.start()

            function leave() {
                leaving = true
                enter.stop()
                exit.start()
            }

            ParallelAnimation {
                id: enter
                NumberAnimation { target: cap; property: "opacity"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: cap; property: "scale"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: shift; property: "y"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
            }
            SequentialAnimation {
                id: exit
                ParallelAnimation {
                    NumberAnimation { target: cap; property: "opacity"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                    NumberAnimation { target: cap; property: "scale"; to: 0.85; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                    NumberAnimation { target: shift; property: "y"; to: 10; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                }
                ScriptAction { script: cap.destroy() }
            }

            // A soft shadow below the capsule: black at 0.18, spread about 20 points, 8 lower.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 5
                    x: -spread / 2
                    y: 8 - spread / 2
                    width: cap.width + spread
                    height: cap.height + spread
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.18 / 4)
                    antialiasing: true
                }
            }
            Glass {
                anchors.fill: parent
                radius: height / 2
            }

            Row {
                id: row
                objectName: "capsuleRow"
                anchors.centerIn: parent
                spacing: 14
                layoutDirection: Qt.RightToLeft

                Text {
                    objectName: "shortcutLabel"
                    visible: cap.label !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: cap.label
                    font: Font_.head(22)
                    color: Ink.text
                }
                Rectangle {
                    objectName: "divider"
                    visible: cap.label !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    width: 1
                    height: 30
                    color: Ink.line
                }
                Row {
                    objectName: "caps"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    layoutDirection: Qt.LeftToRight
                    Repeater {
                        model: cap.keys
                        KeyCap { required property string modelData; key: modelData }
                    }
                }
                Text {
                    id: counter
                    objectName: "counter"
                    visible: cap.count >= 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: "×" + cap.count
                    textFormat: Text.PlainText
                    font: Font_.mono(15)
                    color: Ink.mute
                    // The digits roll in when the count changes.
                    onTextChanged: if (visible) roll.restart()
                    transform: Translate { id: rollShift }
                    SequentialAnimation {
                        id: roll
                        PropertyAction { target: rollShift; property: "y"; value: -8 }
                        PropertyAction { target: counter; property: "opacity"; value: 0.2 }
                        ParallelAnimation {
                            NumberAnimation { target: rollShift; property: "y"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                            NumberAnimation { target: counter; property: "opacity"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                        }
                    }
                }
            }
        }
    }
}
