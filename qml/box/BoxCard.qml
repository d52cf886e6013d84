import QtQuick
import Brixol

// One entry of the box: its text, or its picture on the chip colour until the thumbnail arrives,
// with the number badge and the pin in the top corner.
Item {
    id: card
    property string kind: "text"
    property string text
    property bool pinned: false
    property string badge
    property string thumb
    property bool selected: false

    function iconSource(symbol, color) {
        return "image://icon/" + symbol + "?color=" + encodeURIComponent(color.toString())
    }

    scale: selected ? 1 : 0.975
    Behavior on scale { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }

    // Black at 12 % under the highlighted card (only there: each shape costs the software
    // renderer time in every frame of a scroll).
    Rectangle {
        visible: card.selected
        anchors.fill: face
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 14
        color: Qt.rgba(0, 0, 0, card.selected ? 0.12 : 0)
        Behavior on color { ColorAnimation { duration: Motion.snappy.duration } }
    }

    Rectangle {
        id: face
        objectName: "face"
        anchors.fill: parent
        radius: 14
        // Hidden under a thumbnail, which comes with the same rounded corners.
        color: thumbImage.visible ? "transparent" : Ink.chip

        // Up to five lines of 12 points between the badges and the bottom edge: the Arabic face's
        // own line height would leave room for two.
        Text {
            objectName: "cardText"
            visible: card.kind === "text"
            anchors.fill: parent
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            anchors.topMargin: 26
            anchors.bottomMargin: 10
            text: card.text
            textFormat: Text.PlainText
            font: Font_.body(12)
            color: Ink.text
            wrapMode: Text.Wrap
            maximumLineCount: 5
            lineHeightMode: Text.FixedHeight
            lineHeight: height / maximumLineCount
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignTop
            LayoutMirroring.enabled: true
        }

        // The thumbnail fills the face; it comes cut to the face's rounded corners (the software
        // renderer has no masks).
        Image {
            id: thumbImage
            objectName: "thumb"
            visible: card.kind !== "text" && card.thumb !== ""
            anchors.fill: parent
            sourceSize: Qt.size(Math.round(width), Math.round(height))
            source: card.thumb === "" ? "" : card.thumb + "?radius=14"
            cache: false
            asynchronous: false
            fillMode: Image.PreserveAspectCrop
            smooth: true
        }
    }

    // The outline, drawn over the picture.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? Ink.text : Ink.line
        antialiasing: true
    }

    Row {
        objectName: "badges"
        LayoutMirroring.enabled: false
        // The leading corner of the right-to-left panel: the top right.
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        spacing: 4

        Rectangle {
            visible: card.badge !== ""
            width: 20
            height: 20
            radius: 10
            color: card.selected ? Ink.text : Ink.card
            Text {
                anchors.centerIn: parent
                text: card.badge
                font.pixelSize: 11
                font.bold: true
                font.family: "DejaVu Sans"
                color: card.selected ? Ink.onText : Ink.text
            }
        }
        Rectangle {
            visible: card.pinned
            width: 20
            height: 20
            radius: 10
            color: Ink.card
            Image {
                anchors.centerIn: parent
                width: 11
                height: 11
                sourceSize: Qt.size(11, 11)
                source: card.iconSource("pin.fill", Ink.text)
            }
        }
    }
}
