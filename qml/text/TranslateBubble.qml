import QtQuick
import Brixol
import "qrc:/qml/shell"
import "qrc:/qml/panel"

// The translation card: a header with the direction, the result (or the failure, or a wait), and
// the replace and copy pills. 380 points wide inside a 440 by 380 panel, at its top; right to
// left, the result laid out in its own language's direction.
Item {
    id: view
    required property QtObject m
    required property QtObject tools

    width: 440
    height: 380

    Item {
        id: card
        objectName: "card"
        x: 30
        y: 30
        width: 380
        height: body.implicitHeight + 32
        transformOrigin: Item.Top
        opacity: view.m.shown ? 1 : 0
        scale: view.m.shown ? 1 : 0.92
        Behavior on opacity { NumberAnimation { duration: view.m.shown ? Motion.bouncy.duration : Motion.quick.duration; easing: view.m.shown ? Motion.bouncy.easing : Motion.quick.easing } }
        Behavior on scale { NumberAnimation { duration: view.m.shown ? Motion.bouncy.duration : Motion.quick.duration; easing: view.m.shown ? Motion.bouncy.easing : Motion.quick.easing } }

        // A soft shadow: black at 0.18, about 26 points of spread, 12 points lower.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 6
                x: -spread / 2
                y: 12 - spread / 2
                width: card.width + spread
                height: card.height + spread
                radius: 24 + spread / 2
                color: Qt.rgba(0, 0, 0, 0.18 / 4)
                antialiasing: true
            }
        }
        Glass {
            anchors.fill: parent
            radius: 24
        }

        Column {
            id: body
            x: 16
            y: 16
            width: card.width - 32
            spacing: 12

            Row {
                objectName: "header"
                width: parent.width
                spacing: 6
                layoutDirection: Qt.RightToLeft
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    sourceSize: Qt.size(28, 28)
                    source: "image://icon/translate?color=" + encodeURIComponent(Ink.mute.toString())
                }
                Text {
                    objectName: "label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.m.label
                    font: Font_.body(11)
                    color: Ink.mute
                }
            }

            Flickable {
                objectName: "resultScroll"
                visible: view.m.hasResult
                width: parent.width
                height: Math.min(220, resultText.implicitHeight)
                contentHeight: resultText.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TextEdit {
                    id: resultText
                    objectName: "result"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: view.m.result
                    textFormat: TextEdit.PlainText
                    horizontalAlignment: view.m.toArabic ? TextEdit.AlignRight : TextEdit.AlignLeft
                    font: Font_.body(15)
                    color: Ink.text
                }
            }

            Text {
                objectName: "error"
                visible: !view.m.hasResult && view.m.hasError
                width: parent.width
                text: view.m.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignRight
                font: Font_.body(13)
                color: Ink.mute
            }

            Row {
                objectName: "waiting"
                visible: !view.m.hasResult && !view.m.hasError
                layoutDirection: Qt.RightToLeft
                width: parent.width
                spacing: 8
                Rectangle {
                    id: spinner
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: Ink.mute
                    Rectangle { width: 4; height: 4; radius: 2; color: Ink.card; x: 4; y: -1 }
                    RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible && view.m.shown }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "أترجم…"
                    font: Font_.body(13)
                    color: Ink.mute
                }
            }

            Item {
                objectName: "actions"
                visible: view.m.hasResult
                opacity: visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
                width: parent.width
                height: 32
                Row {
                    anchors.right: parent.right
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    Pill {
                        objectName: "replace"
                        title: "استبدال"
                        selected: true
                        onClicked: view.tools.replaceTranslation()
                    }
                    Pill {
                        objectName: "copy"
                        title: "نسخ"
                        onClicked: view.tools.copyTranslation()
                    }
                }
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Esc"
                    font: Font_.mono(10)
                    color: Ink.mute
                }
            }
        }
    }
}
