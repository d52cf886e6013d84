import QtQuick
import Brixol

// The settings popover: the paused banner, the four tool tiles, the hint for the command hub and
// the folder of four pages. 400 points wide; the page area is 470 points high unless the screen
// is too short for it (`maxHeight`, set by the shell), and scrolls. Everything it shows and does
// comes from the model `m` and the settings store.
Item {
    id: root
    required property QtObject m
    property real maxHeight: 1e6
    // The popover's own ground, set apart from the cards and the chips in both schemes.
    readonly property color ground: Ink.dyn(0xE4E4E8, 0x121214)

    // 1 while the program is paused, 0 while it runs, on one spring: the banner fades in or out,
    // everything below it moves, the card's opacity and the window's height follow.
    property real paused: Settings.enabled ? 0 : 1
    Behavior on paused { Spring { } }

    readonly property real chrome: head.y + head.height + 14 + strip.height + 16
    readonly property real pageHeight: Math.max(160, Math.min(470, maxHeight - chrome))
    implicitWidth: 400
    implicitHeight: chrome + pageHeight

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    component Spring: NumberAnimation {
        duration: Motion.snappy.duration
        easing: Motion.snappy.easing
    }

    Rectangle {
        objectName: "ground"
        anchors.fill: parent
        radius: 16
        antialiasing: true
        color: root.ground
        border.width: 0.5
        border.color: Ink.dyn(0xD2D2D7, 0x2A2A2E)
    }

    Item {
        objectName: "banner"
        x: 16
        y: 16
        width: root.width - 32
        height: 32
        visible: root.paused > 0.001
        opacity: Math.min(1, root.paused)
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: root.m.t.paused
            font: Font_.head(14)
            color: Ink.text
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
        Pill {
            objectName: "resume"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            title: root.m.t.resume
            selected: true
            onClicked: Settings.enabled = true
        }
    }

    Column {
        id: head
        x: 16
        // Below the banner and its 14-point gap, as far as the banner has come in.
        y: 16 + (32 + 14) * root.paused
        width: root.width - 32
        spacing: 14

        Row {
            objectName: "tiles"
            spacing: 8
            Repeater {
                model: root.m.tiles
                ToolTile {
                    required property var modelData
                    required property int index
                    objectName: "tile-" + index
                    width: (head.width - 3 * 8) / 4
                    icon: modelData.icon
                    title: modelData.title
                    shortcut: modelData.shortcut
                    available: modelData.available
                    onClicked: root.m.runTile(index)
                }
            }
        }

        Item {
            objectName: "hint"
            width: parent.width
            height: 24
            KeyCap_ {
                id: hintCap
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                key: "Ctrl"
            }
            Text {
                anchors.left: hintCap.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.m.t.hubHint
                font: Font_.body(12)
                color: Ink.mute
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.ceil(font.pixelSize * 1.25)
            }
        }
    }

    // The folder: the strip over the card of pages. While the program is paused it is faint as a
    // whole and takes no input.
    Item {
        id: card
        objectName: "folder"
        x: 16
        y: head.y + head.height + 14
        width: root.width - 32
        height: strip.height + root.pageHeight
        enabled: Settings.enabled
        opacity: 1 - 0.55 * root.paused
        // Faded as one picture, not control by control. The picture is opaque (the ground
        // behind the strip and around the card's corners), so nothing of it is left undrawn.
        layer.enabled: opacity < 1
        Rectangle {
            visible: card.layer.enabled
            anchors.fill: parent
            color: root.ground
        }

        // A soft shadow under the page card: black at 6 %, about 14 points wide, 6 lower.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 3.5
                x: -spread / 2
                y: strip.height + 6 - spread / 2
                width: card.width + spread
                height: root.pageHeight + spread
                radius: 22 + spread / 2
                antialiasing: true
                color: Qt.rgba(0, 0, 0, 0.06 / 4)
            }
        }

        FolderTabs {
            id: strip
            objectName: "strip"
            width: parent.width
            titles: root.m.tabTitles
            selection: root.m.tab
            onPicked: (index) => root.m.tab = index
        }

        Rectangle {
            id: pageArea
            objectName: "pageArea"
            y: strip.height
            width: parent.width
            height: root.pageHeight
            radius: 22
            antialiasing: true
            color: Ink.card

            Repeater {
                model: [displayPage, textPage, boxPage, generalPage]
                Flickable {
                    id: scroll
                    required property int index
                    required property var modelData
                    readonly property bool current: root.m.page === index
                    objectName: "page-" + index
                    anchors.fill: parent
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    contentWidth: width
                    contentHeight: loader.height + 12
                    enabled: current
                    // The new page rises 4 points into place as it fades in; the old one sinks
                    // as it fades out. A page always opens at its top.
                    opacity: current ? 1 : 0
                    visible: opacity > 0.001
                    Behavior on opacity { Spring { } }
                    transform: Translate {
                        y: scroll.current ? 0 : 4
                        Behavior on y { Spring { } }
                    }
                    onCurrentChanged: if (current) contentY = 0
                    Loader {
                        id: loader
                        x: 18
                        y: 6
                        width: scroll.width - 36
                        sourceComponent: scroll.modelData
                    }
                }
            }

            // The last 7 % of the page area fades out, within the card's rounded shape.
            Item {
                objectName: "fade"
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.ceil(parent.height * 0.07)
                clip: true
                Rectangle {
                    y: parent.height - height
                    width: parent.width
                    height: pageArea.height
                    radius: 22
                    antialiasing: true
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(Ink.card.r, Ink.card.g, Ink.card.b, 0) }
                        GradientStop { position: 0.93; color: Qt.rgba(Ink.card.r, Ink.card.g, Ink.card.b, 0) }
                        GradientStop { position: 1; color: Ink.card }
                    }
                }
            }
        }
    }

    Component { id: displayPage; DisplayPage { m: root.m } }
    Component { id: textPage; TextPage { m: root.m } }
    Component { id: boxPage; BoxPage { m: root.m } }
    Component { id: generalPage; GeneralPage { m: root.m } }
}
