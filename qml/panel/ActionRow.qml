import QtQuick
import Brixol

// A command row: the whole row takes the click (emitting `clicked`); hovering inverts the disc
// and moves the chevron 3 points towards the way it points. A row whose tool the program does
// not have is drawn faint and takes no click.
RowBase {
    id: row
    property bool available: true
    signal clicked

    active: mouse.containsMouse && available
    spring: Motion.quick
    opacity: available ? 1 : 0.4
    trailing: Image {
        objectName: "chevron"
        width: 14
        height: 14
        sourceSize: Qt.size(14, 14)
        source: "image://icon/chevron.left?color=" + encodeURIComponent(Ink.mute.toString())
        transform: Translate {
            x: row.active ? -3 : 0
            Behavior on x { NumberAnimation { duration: Motion.quick.duration; easing: Motion.quick.easing } }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: row.available
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
