import QtQuick
import Brixol

// One tile of the hub: the symbol on a disc (dark when its tool is on), the title and the key.
Item {
    id: tile
    property var item
    property bool on: false
    property bool flash: false
    readonly property bool hover: hoverHandler.hovered
    signal tapped

    implicitHeight: content.implicitHeight + 28
    height: implicitHeight

    component Spring: NumberAnimation {
        property var curve: Motion.snappy
        duration: curve.duration
        easing: curve.easing
    }

    scale: flash ? 0.93 : hover ? 1.03 : 1
    Behavior on scale { Spring { } }

    Rectangle {
        anchors.fill: parent
        radius: 22
        antialiasing: true
        color: Ink.chip
        opacity: tile.hover ? 1 : 0.75
    }

    Column {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        spacing: 8

        Rectangle {
            id: disc
            objectName: "disc"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 46
            height: 46
            radius: 23
            antialiasing: true
            color: tile.on ? Ink.text : Ink.card
            Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
            Image {
                id: glyph
                objectName: "glyph"
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize: Qt.size(20, 20)
                source: "image://icon/" + tile.item.icon + "?color="
                        + encodeURIComponent((tile.on ? Ink.onText : Ink.text).toString())
            }
            // The symbol bounces once each time the tile turns on or off.
            SequentialAnimation {
                id: bounce
                NumberAnimation { target: glyph; property: "scale"; to: 1.3; duration: 110; easing.type: Easing.OutQuad }
                Spring { target: glyph; property: "scale"; to: 1; curve: Motion.bouncy }
            }
        }
        Text {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, tile.width - 12)
            horizontalAlignment: Text.AlignHCenter
            text: tile.item.title
            color: Ink.text
            font: Font_.head(13)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(22, keyText.implicitWidth + 10)
            height: 20
            radius: 6
            antialiasing: true
            color: Ink.card
            Text {
                id: keyText
                objectName: "key"
                anchors.centerIn: parent
                text: tile.item.key
                color: Ink.mute
                font: Qt.font({ family: "DejaVu Sans", pixelSize: 11, weight: Font.Bold })
            }
        }
    }

    onOnChanged: bounce.restart()

    HoverHandler { id: hoverHandler }
    TapHandler { onTapped: tile.tapped() }
}
