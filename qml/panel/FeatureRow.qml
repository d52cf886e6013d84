import QtQuick
import Brixol

// A feature with its switch. Only the switch takes clicks (emitting `toggled`); the disc follows
// `isOn`, and its symbol bounces once whenever `isOn` changes, wherever the change came from.
RowBase {
    id: row
    property bool isOn: false
    signal toggled

    active: isOn
    trailing: MonoSwitch {
        objectName: "switch"
        isOn: row.isOn
        onToggled: row.toggled()
    }

    onIsOnChanged: bounce.restart()
    SequentialAnimation {
        id: bounce
        NumberAnimation { target: row.glyph; property: "anchors.verticalCenterOffset"; to: 3; duration: 110; easing.type: Easing.OutQuad }
        NumberAnimation { target: row.glyph; property: "anchors.verticalCenterOffset"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
    }
}
