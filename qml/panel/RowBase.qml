import QtQuick
import Brixol

// The layout shared by the feature and action rows: the icon disc, the title over its
// subtitle, free space, the shortcut (left to right) and a trailing item, 14 points apart, with
// 10 points above and below. `active` inverts the disc.
Item {
    id: row
    property string icon
    property string title
    property string sub
    property string shortcut
    property bool active: false
    // The spring that inverts the disc.
    property var spring: Motion.snappy
    property alias trailing: trailingSlot.data
    property alias glyph: glyph
    readonly property real trailingWidth: trailingSlot.childrenRect.width

    implicitWidth: 42 + 14 + Math.max(titleText.implicitWidth, subText.implicitWidth) + 6 + badge.implicitWidth + 14
                   + trailingWidth
    implicitHeight: Math.max(42, texts.implicitHeight) + 20

    Rectangle {
        id: disc
        objectName: "disc"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 42
        height: 42
        radius: 21
        antialiasing: true
        color: row.active ? Ink.text : Ink.chip
        Behavior on color { ColorAnimation { duration: row.spring.duration; easing: row.spring.easing } }
        Image {
            id: glyph
            anchors.centerIn: parent
            width: 17
            height: 17
            sourceSize: Qt.size(17, 17)
            source: "image://icon/" + row.icon + "?color=" + encodeURIComponent((row.active ? Ink.onText : Ink.text).toString())
        }
    }
    Column {
        id: texts
        anchors.left: disc.right
        anchors.leftMargin: 14
        anchors.right: badge.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            id: titleText
            objectName: "title"
            width: parent.width
            text: row.title
            font: Font_.head(15)
            color: Ink.text
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
        Text {
            id: subText
            objectName: "subtitle"
            width: parent.width
            text: row.sub
            font: Font_.body(12, "Regular")
            color: Ink.mute
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
    }
    Text {
        id: badge
        objectName: "shortcut"
        anchors.right: trailingSlot.left
        anchors.rightMargin: row.shortcut.length > 0 ? 14 : 0
        anchors.verticalCenter: parent.verticalCenter
        // Isolated left to right, so a mixed badge such as "⇧ مطوّلاً" reads as typed.
        text: row.shortcut.length > 0 ? "\u2066" + row.shortcut + "\u2069" : ""
        visible: text.length > 0
        font: Qt.font({ family: "DejaVu Sans", pixelSize: 12, weight: Font.DemiBold })
        color: Ink.mute
        textFormat: Text.PlainText
    }
    Item {
        id: trailingSlot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
