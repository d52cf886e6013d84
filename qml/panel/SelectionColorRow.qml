import QtQuick
import QtQuick.Controls
import Brixol

// The chooser of the desktop's text-selection colour: a header naming the current choice, one
// swatch per choice ("Auto" first, in `autoColor`, faint, marked "A"), and a preview of selected
// text. A click on a swatch emits `chosen(id)`; the caller stores it and gives back `current`.
Item {
    id: row
    property var colors: []          // {id, name, color}
    property string current: "Auto"
    property string currentName
    property color autoColor: "#3584e4"
    property color preview: autoColor
    property string title
    property string subtitle          // followed by the current choice's name
    property string previewLead
    property string previewText
    signal chosen(string id)

    implicitWidth: 332
    implicitHeight: stack.implicitHeight + 24

    Column {
        id: stack
        y: 12
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(42, texts.implicitHeight)
            Rectangle {
                id: disc
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 42
                radius: 21
                antialiasing: true
                color: Ink.chip
                Image {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    sourceSize: Qt.size(17, 17)
                    source: "image://icon/character.textbox?color=" + encodeURIComponent(Ink.text.toString())
                }
            }
            Column {
                id: texts
                anchors.left: disc.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Text {
                    width: parent.width
                    text: row.title
                    font: Font_.head(15)
                    color: Ink.text
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(font.pixelSize * 1.25)
                }
                Text {
                    objectName: "subtitle"
                    width: parent.width
                    text: row.subtitle + row.currentName
                    font: Font_.body(12, "Regular")
                    color: Ink.mute
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(font.pixelSize * 1.25)
                }
            }
        }

        Row {
            objectName: "swatches"
            x: 0
            spacing: 9
            leftPadding: 4
            Repeater {
                model: row.colors
                Item {
                    id: swatch
                    required property var modelData
                    readonly property bool sel: row.current === modelData.id
                    readonly property bool isAuto: modelData.id === "Auto"
                    objectName: "sel-" + modelData.id
                    width: 24
                    height: 32
                    scale: sel ? 1.08 : 1
                    Behavior on scale { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        radius: 12
                        antialiasing: true
                        color: swatch.isAuto ? Qt.rgba(row.autoColor.r, row.autoColor.g, row.autoColor.b, 0.45)
                                             : swatch.modelData.color
                        border.width: 1
                        border.color: Ink.line
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: swatch.isAuto
                        text: "A"
                        font: Qt.font({ family: "DejaVu Sans", pixelSize: 11, weight: Font.Bold })
                        color: Ink.text
                    }
                    Rectangle {
                        objectName: "ring"
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        radius: 16
                        antialiasing: true
                        color: "transparent"
                        border.color: Ink.text
                        border.width: swatch.sel ? 2 : 0
                    }
                    MouseArea {
                        id: hit
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: (mouse) => {
                            const dx = mouse.x - 12, dy = mouse.y - 12
                            if (dx * dx + dy * dy <= 144)
                                row.chosen(swatch.modelData.id)
                        }
                    }
                    ToolTip {
                        parent: swatch
                        visible: hit.containsMouse
                        delay: 600
                        y: swatch.height + 2
                        x: (swatch.width - width) / 2
                        padding: 4
                        contentItem: Text {
                            text: swatch.modelData.name
                            font: Font_.body(11)
                            color: Ink.text
                        }
                        background: Rectangle {
                            radius: 6
                            color: Ink.card
                            border.width: 0.5
                            border.color: Ink.line
                        }
                    }
                }
            }
        }

        Row {
            objectName: "preview"
            leftPadding: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.previewLead
                font: Font_.body(13)
                color: Ink.mute
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.ceil(font.pixelSize * 1.25)
            }
            Rectangle {
                objectName: "previewFill"
                anchors.verticalCenter: parent.verticalCenter
                width: sample.implicitWidth + 4
                height: sample.implicitHeight
                radius: 3
                antialiasing: true
                color: row.preview
                Behavior on color { ColorAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
                Text {
                    id: sample
                    anchors.centerIn: parent
                    text: row.previewText
                    font: Font_.body(13)
                    color: Ink.text
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Math.ceil(font.pixelSize * 1.25)
                }
            }
        }
    }
}
