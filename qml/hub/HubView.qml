import QtQuick
import QtQuick.Layouts
import Brixol
import "qrc:/qml/shell"

// The command hub's card: nine tiles in three columns, right to left, and a row of key hints
// beneath them, inside a clear margin that holds the shadow and the motion. Only the card takes
// clicks.
Item {
    id: hub
    required property QtObject m

    readonly property int margin: 40
    readonly property int inner: 16
    readonly property int cardWidth: 420

    implicitWidth: cardWidth + 2 * margin
    implicitHeight: card.height + 2 * margin

    component Spring: NumberAnimation {
        property var curve: Motion.snappy
        duration: curve.duration
        easing: curve.easing
    }

    Item {
        id: card
        objectName: "card"
        x: hub.margin
        y: hub.margin
        width: hub.cardWidth
        height: stack.implicitHeight + 2 * hub.inner

        // Grows from 0.9 and fades in when shown; shrinks and fades when hidden.
        scale: hub.m.shown ? 1 : 0.9
        opacity: hub.m.shown ? 1 : 0
        Behavior on scale { Spring { curve: hub.m.shown ? Motion.bouncy : Motion.quick } }
        Behavior on opacity { Spring { curve: hub.m.shown ? Motion.bouncy : Motion.quick } }

        // A soft shadow, black at 0.2, about 34 points wide, 14 points lower.
        Repeater {
            model: 6
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 6
                x: -spread / 2
                y: 14 - spread / 2
                width: card.width + spread
                height: card.height + spread
                radius: 32 + spread / 2
                color: Qt.rgba(0, 0, 0, 0.2 / 6)
                antialiasing: true
            }
        }
        Glass {
            anchors.fill: parent
            radius: 32
        }

        Column {
            id: stack
            x: hub.inner
            y: hub.inner
            width: card.width - 2 * hub.inner
            spacing: 14

            Grid {
                id: grid
                objectName: "grid"
                columns: 3
                columnSpacing: 10
                rowSpacing: 10
                layoutDirection: Qt.RightToLeft
                readonly property real cell: (stack.width - 2 * columnSpacing) / 3
                Repeater {
                    model: hub.m.items
                    HubTile {
                        required property var modelData
                        objectName: "tile-" + modelData.key
                        width: grid.cell
                        item: modelData
                        on: hub.m.onItems.indexOf(modelData.id) >= 0
                        flash: hub.m.flash === modelData.id
                        onTapped: hub.m.run(modelData.id)
                    }
                }
            }

            RowLayout {
                id: hints
                objectName: "hints"
                width: stack.width
                spacing: 16
                layoutDirection: Qt.RightToLeft
                Item { implicitWidth: 6 - hints.spacing; visible: false }
                HubHint { keys: "⇧"; label: "مطوّلاً: الصندوق" }
                HubHint { keys: "⇧⇧"; label: "تصحيح اللغة" }
                HubHint {
                    id: zoomHint
                    objectName: "zoomHint"
                    keys: "− +"
                    label: "قوة التكبير"
                    property real reveal: Settings.zoomOn ? 1 : 0
                    Behavior on reveal { Spring { } }
                    opacity: reveal
                    visible: reveal > 0.001
                    Layout.preferredWidth: implicitWidth * reveal
                    clip: true
                }
                Item { Layout.fillWidth: true }
                HubHint { keys: "esc"; label: "إغلاق" }
                Item { implicitWidth: 6 - hints.spacing; visible: false }
            }
        }
    }
}
