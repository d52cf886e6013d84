import QtQuick
import Brixol
import "qrc:/qml/shell"

// The app-wide notice: a capsule with a symbol, a title and an optional one-line subtitle, at the
// bottom of a 480 by 130 panel (420 by 70 inside a 30-point margin for the shadow and the
// entrance). Right to left: the symbol at the right end, the texts beside it, aligned right.
// A new notice replaces the capsule; the old one leaves as the new one enters.
Item {
    id: view
    required property QtObject m

    width: 480
    height: 130

    property Item current: null

    function sync() {
        if (current && (!m.present || current.nid !== m.id)) {
            current.leave()
            current = null
        }
        if (m.present && !current)
            current = capsule.createObject(stage, { nid: m.id, icon: m.icon, title: m.title, sub: m.sub })
    }

    Connections {
        target: view.m
        function onNoticeChanged() { view.sync() }
    }
    Component.onCompleted: sync()

    Item {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        anchors.margins: 30
    }

    Component {
        id: capsule
        Item {
            id: cap
            objectName: "capsule"
            property string nid
            property string icon
            property string title
            property string sub
            property bool leaving: false

            width: row.implicitWidth + 32
            height: row.implicitHeight + 22
            anchors.centerIn: parent

            // Enters from the bottom edge, faded and at 0.9; leaves the same way.
            opacity: 0
            scale: 0.9
            transform: Translate { id: shift; y: 35 }
            Component.onCompleted: { enter.start(); bounce.start() }

            function leave() {
                leaving = true
                enter.stop()
                exit.start()
            }

            ParallelAnimation {
                id: enter
                NumberAnimation { target: cap; property: "opacity"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: cap; property: "scale"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                NumberAnimation { target: shift; property: "y"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
            }
            SequentialAnimation {
                id: exit
                ParallelAnimation {
                    NumberAnimation { target: cap; property: "opacity"; to: 0; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                    NumberAnimation { target: cap; property: "scale"; to: 0.9; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                    NumberAnimation { target: shift; property: "y"; to: 35; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                }
                ScriptAction { script: cap.destroy() }
            }

            // A soft shadow: black at 0.16, about 20 points of spread, 8 points lower.
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 5
                    x: -spread / 2
                    y: 8 - spread / 2
                    width: cap.width + spread
                    height: cap.height + spread
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.16 / 4)
                    antialiasing: true
                }
            }
            Glass {
                anchors.fill: parent
                radius: height / 2
            }

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 12
                layoutDirection: Qt.RightToLeft

                Image {
                    id: symbol
                    objectName: "symbol"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    sourceSize: Qt.size(40, 40)
                    source: "image://icon/" + cap.icon + "?color=" + encodeURIComponent(Ink.text.toString())
                    SequentialAnimation {
                        id: bounce
                        NumberAnimation { target: symbol; property: "scale"; to: 1.25; duration: 140; easing.type: Easing.OutQuad }
                        NumberAnimation { target: symbol; property: "scale"; to: 1; duration: Motion.bouncy.duration; easing: Motion.bouncy.easing }
                    }
                }
                Column {
                    id: texts
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    width: Math.max(titleText.implicitWidth, subText.visible ? subText.width : 0)

                    Text {
                        id: titleText
                        objectName: "title"
                        width: texts.width
                        text: cap.title
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        font: Font_.head(13)
                        color: Ink.text
                    }
                    Text {
                        id: subText
                        objectName: "subtitle"
                        visible: cap.sub !== ""
                        width: Math.min(implicitWidth, 260)
                        anchors.right: parent.right
                        text: cap.sub
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        font: Font_.body(11)
                        color: Ink.mute
                    }
                }
            }
        }
    }
}
