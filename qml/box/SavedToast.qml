import QtQuick
import Brixol
import "qrc:/qml/shell"

// The saved toast: a small glass card at the bottom right that confirms a new screenshot. It has
// no click action; only its thumbnail can be dragged out.
Item {
    id: toast
    required property QtObject m

    readonly property int margin: 30
    implicitWidth: 330 + 2 * margin
    implicitHeight: 66 + 2 * margin

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    function iconSource(symbol, color) {
        return "image://icon/" + symbol + "?color=" + encodeURIComponent(color.toString())
    }

    // The last picture shown stays while the card leaves.
    property string shownThumb: ""
    Connections {
        target: toast.m
        function onThumbChanged() {
            if (toast.m.thumb !== "")
                toast.shownThumb = toast.m.thumb
        }
    }

    Item {
        id: slot
        objectName: "card"
        x: toast.margin
        y: toast.margin
        width: 330
        height: 66

        Item {
            id: face
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: row.implicitWidth + 20 + 6
            height: row.implicitHeight + 20

            property real reveal: toast.m.present ? 1 : 0
            Behavior on reveal {
                NumberAnimation {
                    duration: toast.m.present ? Motion.bouncy.duration : Motion.quick.duration
                    easing: toast.m.present ? Motion.bouncy.easing : Motion.quick.easing
                }
            }
            opacity: Math.max(0, Math.min(1, reveal))
            scale: 0.9 + 0.1 * reveal
            transform: Translate { y: (1 - face.reveal) * 40 }

            // Black at 16 %, 8 down.
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: -8
                radius: 20
                color: Qt.rgba(0, 0, 0, 0.16)
            }
            Glass {
                anchors.fill: parent
                radius: 20
            }

            Row {
                id: row
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Rectangle {
                    id: thumbFrame
                    objectName: "thumb"
                    width: 60
                    height: 42
                    radius: 9
                    color: Ink.chip
                    anchors.verticalCenter: parent.verticalCenter
                    Image {
                        anchors.fill: parent
                        visible: toast.shownThumb !== ""
                        sourceSize: Qt.size(60, 42)
                        source: toast.shownThumb === "" ? "" : toast.shownThumb + "?radius=9"
                        cache: false
                    }
                    MouseArea {
                        anchors.fill: parent
                        property point pressedAt
                        property bool dragged: false
                        onPressed: (mouse) => { pressedAt = Qt.point(mouse.x, mouse.y); dragged = false }
                        onPositionChanged: (mouse) => {
                            const dx = mouse.x - pressedAt.x, dy = mouse.y - pressedAt.y
                            if (pressed && !dragged && dx * dx + dy * dy > 36) {
                                dragged = true
                                toast.m.drag(thumbFrame)
                            }
                        }
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        text: "حُفظت في الصندوق"
                        font: Font_.head(13)
                        color: Ink.text
                    }
                    Text {
                        text: "اضغط ⇧ مطوّلاً لفتحه"
                        font: Font_.body(11)
                        color: Ink.mute
                    }
                }
                Image {
                    id: check
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    sourceSize: Qt.size(18, 18)
                    source: toast.iconSource("checkmark.circle.fill", Ink.text)
                    // A small bounce each time another entry is shown.
                    SequentialAnimation {
                        id: bounce
                        NumberAnimation { target: check; property: "scale"; to: 1.25; duration: 120; easing.type: Easing.OutQuad }
                        NumberAnimation { target: check; property: "scale"; to: 1; duration: 260; easing.type: Easing.OutBack }
                    }
                    Connections {
                        target: toast.m
                        function onItemChanged() { if (toast.m.present) bounce.restart() }
                    }
                }
            }
        }
    }
}
