import QtQuick
import Brixol

// A folder-style tab strip: one tab per title, the first at the leading edge, then free space.
// The marked tab (Kit.markedTab: none for a selection outside the titles) is set in the bold
// face, underlined, and raised on a card that reaches 30 points below the strip to join the
// content card the caller places directly under it. Underline and card slide between tabs.
// A click on tab i emits `picked(i)`; the caller stores the selection.
Item {
    id: strip
    property var titles: []
    property int selection: 0
    signal picked(int index)

    readonly property int marked: Kit.marked(selection, titles.length)
    readonly property Item markedTab: marked >= 0 && marked < tabs.count ? tabs.itemAt(marked) : null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    component Spring: NumberAnimation {
        duration: Motion.snappy.duration
        easing: Motion.snappy.easing
    }

    // The raised card behind the marked tab, under everything else.
    Rectangle {
        objectName: "raised"
        visible: strip.markedTab !== null
        x: strip.markedTab ? row.x + strip.markedTab.x : 0
        y: 0
        width: strip.markedTab ? strip.markedTab.width : 0
        height: strip.height + 30
        radius: 18
        antialiasing: true
        color: Ink.card
        Behavior on x { Spring { } }
        Behavior on width { Spring { } }
    }

    Row {
        id: row
        // The first tab at the leading edge: the right one in a right-to-left surrounding.
        anchors.left: parent.left
        Repeater {
            id: tabs
            model: strip.titles
            Item {
                id: tab
                required property int index
                required property string modelData
                readonly property bool on: strip.marked === index
                objectName: "tab-" + index
                implicitWidth: column.implicitWidth + 34
                implicitHeight: column.implicitHeight + 13 + 6
                width: implicitWidth
                height: implicitHeight
                Column {
                    id: column
                    x: 17
                    y: 13
                    spacing: 7
                    Text {
                        objectName: "title"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.modelData
                        font: tab.on ? Font_.head(15) : Font_.body(15)
                        color: tab.on ? Ink.text : Ink.mute
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Math.ceil(font.pixelSize * 1.25)
                    }
                    Item { // the underline's slot
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 30
                        height: 3
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: strip.picked(tab.index)
                }
            }
        }
    }

    Rectangle {
        objectName: "underline"
        visible: strip.markedTab !== null
        width: 30
        height: 3
        radius: 1.5
        color: Ink.text
        x: strip.markedTab ? row.x + strip.markedTab.x + (strip.markedTab.width - width) / 2 : 0
        y: strip.markedTab ? strip.markedTab.height - 6 - height : 0
        Behavior on x { Spring { } }
    }
}
