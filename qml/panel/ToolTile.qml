import QtQuick
import Brixol

// A square tool button: a symbol in a circle, the title and an optional shortcut badge on a
// rounded card. Hovering inverts the circle and enlarges the tile by 3 %. A click emits
// `clicked`. A tile whose tool the program does not have is drawn faint and takes no click.
Item {
    id: tile
    property string icon
    property string title
    property string shortcut
    property bool available: true
    signal clicked

    readonly property bool hover: mouse.containsMouse && available
    implicitWidth: Math.max(stack.implicitWidth, 60)
    implicitHeight: stack.implicitHeight + 22
    opacity: available ? 1 : 0.4
    scale: hover ? 1.03 : 1
    Behavior on scale { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }

    component Snappy: ColorAnimation {
        duration: Motion.snappy.duration
        easing: Motion.snappy.easing
    }

    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: 18
        antialiasing: true
        color: Ink.chip
    }
    Column {
        id: stack
        y: 11
        width: parent.width
        spacing: 7
        Rectangle {
            objectName: "circle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            radius: 20
            antialiasing: true
            color: tile.hover ? Ink.text : Ink.card
            Behavior on color { Snappy { } }
            Image {
                anchors.centerIn: parent
                width: 19
                height: 19
                sourceSize: Qt.size(19, 19)
                source: "image://icon/" + tile.icon + "?color=" + encodeURIComponent((tile.hover ? Ink.onText : Ink.text).toString())
            }
        }
        Text {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, stack.width - 8)
            horizontalAlignment: Text.AlignHCenter
            text: tile.title
            font: Font_.head(13)
            color: Ink.text
            elide: Text.ElideRight
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
        Rectangle {
            objectName: "badge"
            visible: tile.shortcut.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 16
            radius: 5
            antialiasing: true
            color: Ink.card
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: tile.shortcut
                font: Qt.font({ family: "DejaVu Sans", pixelSize: 10, weight: Font.Bold })
                color: Ink.mute
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: tile.available
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.clicked()
    }
}
