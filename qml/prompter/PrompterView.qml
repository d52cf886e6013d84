import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brixol
import Brixol.Prompter

// The teleprompter's card: the control bar at the top, and below it either the editor or the
// reader. Right to left inside. The panel is the card plus a clear 30-point margin.
Item {
    id: view
    required property QtObject m // PrompterModel
    required property QtObject c // Prompter

    readonly property bool hover: hoverHandler.hovered

    width: 720
    height: 290

    // The controller's editing commands (select all, cut, copy) for the editor. Pastes are the
    // controller's own: they never wait for the clipboard here.
    function edit(name) {
        if (!editor.visible)
            return
        if (name === "selectAll") editor.selectAll()
        else if (name === "cut") editor.cut()
        else if (name === "copy") editor.copy()
    }

    function iconSource(symbol, opacity) {
        return "image://icon/" + symbol + "?color=" + encodeURIComponent(Qt.rgba(1, 1, 1, opacity).toString())
    }

    component Spring: NumberAnimation {
        property var curve: Motion.snappy
        duration: curve.duration
        easing: curve.easing
    }

    component BarButton: Item {
        id: button
        property string symbol
        property string help
        signal tapped
        Layout.preferredWidth: 28
        Layout.preferredHeight: 28
        Image {
            anchors.centerIn: parent
            width: 14
            height: 14
            sourceSize: Qt.size(14, 14)
            source: view.iconSource(button.symbol, 1)
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.tapped()
        }
        ToolTip.visible: area.containsMouse && button.help !== ""
        ToolTip.text: button.help
        ToolTip.delay: 500
    }

    component Separator: Item {
        Layout.preferredWidth: 9
        Layout.preferredHeight: 16
        Rectangle {
            x: 4
            width: 1
            height: 16
            color: Qt.rgba(1, 1, 1, 0.15)
        }
    }

    Item {
        id: card
        objectName: "card"
        x: 30
        y: 30
        width: 660
        height: 230
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        transformOrigin: Item.Top
        scale: view.m.shown ? 1 : 0.92
        opacity: view.m.shown ? 1 : 0
        Behavior on scale { Spring { curve: view.m.shown ? Motion.bouncy : Motion.quick } }
        Behavior on opacity { Spring { curve: view.m.shown ? Motion.bouncy : Motion.quick } }

        HoverHandler { id: hoverHandler }

        // Black at 0.62 over a dark base standing in for the thin material (X11 has no blur
        // behind windows), flattened into one fill: the reader repaints over it every frame.
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: Qt.rgba(0.037, 0.037, 0.04, 0.93)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
            antialiasing: true
        }

        // A drag on the background moves the panel; buttons and the editor lie above it.
        MouseArea {
            objectName: "dragArea"
            anchors.fill: parent
            onPressed: mouse => view.c.dragBegin(mapToGlobal(mouse.x, mouse.y))
            onPositionChanged: mouse => view.c.dragTo(mapToGlobal(mouse.x, mouse.y))
            onReleased: view.c.dragEnd()
            onCanceled: view.c.dragEnd()
        }

        Item {
            id: bar
            objectName: "bar"
            width: parent.width
            height: 40
            opacity: view.hover || view.m.editing || !view.m.playing ? 1 : 0
            Behavior on opacity { Spring { curve: Motion.quick } }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 4

                BarButton {
                    objectName: "playPause"
                    symbol: view.m.playing ? "pause.fill" : "play.fill"
                    help: "تشغيل / إيقاف (مسافة)"
                    onTapped: view.c.playPause()
                }
                BarButton {
                    objectName: "restart"
                    symbol: "backward.end.fill"
                    help: "من البداية"
                    onTapped: view.c.restart()
                }
                Separator {}
                BarButton {
                    objectName: "slower"
                    symbol: "tortoise.fill"
                    help: "أبطأ (↓)"
                    onTapped: view.c.slower()
                }
                Text {
                    objectName: "speedReadout"
                    text: view.c.speed
                    font: Font_.mono(11)
                    color: Qt.rgba(1, 1, 1, 0.6)
                    horizontalAlignment: Text.AlignHCenter
                    Layout.minimumWidth: 24
                }
                BarButton {
                    objectName: "faster"
                    symbol: "hare.fill"
                    help: "أسرع (↑)"
                    onTapped: view.c.faster()
                }
                Separator {}
                BarButton {
                    objectName: "smaller"
                    symbol: "textformat.size.smaller"
                    help: "أصغر"
                    onTapped: view.c.smaller()
                }
                BarButton {
                    objectName: "larger"
                    symbol: "textformat.size.larger"
                    help: "أكبر"
                    onTapped: view.c.larger()
                }
                Item {
                    objectName: "flexibleSpace"
                    Layout.fillWidth: true
                }
                // What the audience sees: only a desktop that promised to keep the card out of
                // capture earns the reassurance.
                Row {
                    objectName: "badge"
                    spacing: 5
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 11
                        height: 11
                        sourceSize: Qt.size(11, 11)
                        source: view.iconSource(view.m.hiddenFromCapture ? "eye.slash.fill" : "eye", 0.45)
                    }
                    Text {
                        objectName: "badgeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.m.hiddenFromCapture ? "لا يراه الحضور" : "يظهر عند مشاركة الشاشة"
                        font: Font_.body(11)
                        color: Qt.rgba(1, 1, 1, 0.45)
                    }
                }
                Separator {}
                BarButton {
                    objectName: "editDone"
                    symbol: view.m.editing ? "checkmark" : "pencil"
                    help: view.m.editing ? "تم" : "تعديل النص"
                    onTapped: view.c.editOrDone()
                }
                BarButton {
                    objectName: "close"
                    symbol: "xmark"
                    help: "إغلاق (Esc)"
                    onTapped: view.c.hide()
                }
            }
        }

        Item {
            id: body
            y: 40
            width: parent.width
            height: 190

            PrompterReader {
                id: reader
                objectName: "reader"
                anchors.fill: parent
                model: view.m
                // Laid out only while the teleprompter is open.
                live: view.m.shown
                text: Settings.prompterText
                fontSize: view.c.size
                offset: slide.running ? reader.slideOffset : view.m.offset
                property real slideOffset: 0
                opacity: view.m.editing ? 0 : 1
                visible: opacity > 0
                Behavior on opacity { Spring { curve: Motion.snappy } }

                NumberAnimation {
                    id: slide
                    target: reader
                    property: "slideOffset"
                    to: 0
                    duration: Motion.smooth.duration
                    easing: Motion.smooth.easing
                }
                Connections {
                    target: view.m
                    function onRestarted(from) {
                        slide.from = from
                        slide.restart()
                    }
                }
            }

            ScrollView {
                id: editorScroll
                objectName: "editorScroll"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 12
                opacity: view.m.editing ? 1 : 0
                visible: view.m.editing || opacity > 0
                Behavior on opacity { Spring { curve: Motion.snappy } }

                TextArea {
                    id: editor
                    objectName: "editor"
                    // The script is handed to the editor only while it is open: a long one
                    // costs its layout, which a closed teleprompter does not need. Its edits
                    // reach the controller from its document, as the stretch that changed.
                    text: view.c.editorText
                    textFormat: TextEdit.PlainText
                    font: Font_.body(17)
                    color: "white"
                    wrapMode: view.c.breakAnywhere ? TextEdit.WrapAnywhere : TextEdit.Wrap
                    background: null
                    selectByMouse: true
                    focus: view.m.editing
                }
            }
        }
    }
}
