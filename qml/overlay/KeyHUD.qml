import QtQuick
import Brixol
import "qrc:/qml/shell"

// The keystroke capsule at the bottom of its panel. Right to left as a whole: the shortcut's name
// at the right end, then a divider, the key caps (read left to right, modifiers first) and the
// repeat counter at the left end. A new combination replaces the capsule; a repeat only counts;
// keys typed in quick succession take the capsule's place without a transition.
//
// Two capsules take turns: the one showing the combination and the one on its way out. At twenty
// keys a second a capsule per key would be built and thrown away twenty times a second.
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
        // A repeat only counts. Keys in quick succession: a transition would be cut short by the
        // next key, and the capsule would flicker half faded; the capsule stays and shows them.
        if (current && (current.sig === m.signature || m.burst)) {
            current.refill(m.signature, m.keys, m.label, m.count)
            return
        }
        // At most one capsule on its way out: when shortcuts follow each other quickly the older
        // one is already covered by the newer, and is let go at once.
        const next = current ? (current === first ? second : first) : (first.leaving ? second : first)
        if (current)
            current.leave()
        next.enter(m.signature, m.keys, m.label, m.count)
        current = next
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

        KeyCapsule { id: first }
        KeyCapsule { id: second }
    }

    component KeyCapsule: Item {
        id: cap
        objectName: "capsule"
        property string sig
        property var keys: []
        property string label
        property int count: 1
        // Shown: coming in or in place; leaving: on its way out.
        property bool shown: false
        property bool leaving: false
        readonly property bool atRest: picture.opacity === 1 && zoom.xScale === 1 && shift.y === 0

        // On whole pixels, and of whole pixels: a picture half a pixel off, or stretched to a
        // fractional size, would be blurred, and would jolt where it hands over to the capsule
        // drawn as it is.
        width: Math.ceil(row.implicitWidth) + 32
        height: Math.ceil(row.implicitHeight) + 24
        x: Math.round((parent.width - width) / 2)
        y: Math.round(parent.height - height)

        // Comes in from 10 points lower, faded and at 0.85; leaves the same way.
        function enter(s, k, l, c) {
            exit.stop()
            leaving = false
            // Not quite 0: a picture at no opacity at all is not drawn again when its capsule
            // changes, and would come in with the old keys.
            picture.opacity = 1 / 512
            zoom.xScale = 0.85
            shift.y = 10
            refill(s, k, l, c)
            shown = true
            z = 1
            entering.restart()
        }
        function refill(s, k, l, c) {
            sig = s
            keys = k
            label = l
            count = c
            // While the capsule moves, the picture must follow: drawn on X it kept, now and then,
            // the keys it had before a change of size.
            picture.scheduleUpdate()
        }
        function leave() {
            entering.stop()
            shown = false
            leaving = true
            z = 0
            exit.restart()
        }

        ParallelAnimation {
            id: entering
            NumberAnimation { target: picture; property: "opacity"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
            NumberAnimation { target: zoom; property: "xScale"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
            NumberAnimation { target: shift; property: "y"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
        }
        SequentialAnimation {
            id: exit
            ParallelAnimation {
                NumberAnimation { target: picture; property: "opacity"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: zoom; property: "xScale"; to: 0.85; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: shift; property: "y"; to: 10; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
            }
            PropertyAction { target: cap; property: "leaving"; value: false }
        }

        // The capsule is drawn once into a picture, and the transition moves, scales and fades
        // only the picture. Drawn piece by piece at a fractional scale, the rounded shapes' strips
        // overlap or part by a pixel and show as thin lines across the capsule; and a transition
        // of the capsule itself would touch every one of its pieces on every frame.
        ShaderEffectSource {
            id: picture
            objectName: "capsulePicture"
            sourceItem: face
            // Only while the capsule moves: at rest the capsule is drawn as it is, without the
            // detour through the picture, which a new key would have to redraw as a whole.
            visible: !cap.atRest
            hideSource: visible
            x: face.x
            y: face.y
            width: face.width
            height: face.height
            smooth: true
            opacity: 0
            transform: [
                Scale {
                    id: zoom
                    objectName: "capsuleScale"
                    origin.x: face.side + cap.width / 2
                    origin.y: face.above + cap.height / 2
                    xScale: 0.85
                    yScale: xScale
                },
                Translate { id: shift; y: 10 }
            ]
        }

        Item {
            id: face
            objectName: "capsuleFace"
            // Room for the shadow around the capsule, and no more: every pixel of the picture is
            // drawn again on each frame of a transition.
            readonly property real side: 10
            readonly property real above: 2
            readonly property real below: 18
            x: -side
            y: -above
            width: cap.width + 2 * side
            height: cap.height + above + below

            // A soft shadow below the capsule: black at 0.18, spread about 20 points, 8 lower.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 5
                    x: face.side - spread / 2
                    y: face.above + 8 - spread / 2
                    width: cap.width + spread
                    height: cap.height + spread
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.18 / 4)
                    antialiasing: true
                }
            }
            Glass {
                x: face.side
                y: face.above
                width: cap.width
                height: cap.height
                radius: height / 2
            }

            Row {
                id: row
                objectName: "capsuleRow"
                x: face.side + Math.round((cap.width - width) / 2)
                y: face.above + Math.round((cap.height - height) / 2)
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
                    // Five caps at most (four modifiers and the key), built once and refilled:
                    // a model of the keys themselves would build new caps on every key.
                    Repeater {
                        model: 5
                        KeyCap {
                            required property int index
                            visible: index < cap.keys.length
                            key: visible ? cap.keys[index] : ""
                        }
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
