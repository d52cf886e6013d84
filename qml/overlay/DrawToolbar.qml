import QtQuick
import QtQuick.Controls
import Brixol
import "qrc:/qml/shell"

// The drawing toolbar: a capsule of tool buttons, the pen's smart-ink switch or the marker's
// styles, the colour swatches, undo, clear and close. Always left to right, also in the right to
// left interface. Everything it shows comes from the model `m`; the panel is as large as the
// widest arrangement (the marker's) plus a clear margin that holds the shadow and the motion.
Item {
    id: toolbar
    required property QtObject m

    readonly property int gap: 4
    readonly property int margin: 24
    // The row's width with the wider of the two groups shown.
    readonly property real widestRow: tools.width + gap + Math.max(penGroup.fullWidth, markGroup.fullWidth) + gap
                                      + fixedTail.width
    implicitWidth: widestRow + 16 + 2 * margin
    implicitHeight: row.height + 12 + 2 * margin

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    function iconSource(symbol, color) {
        return "image://icon/" + symbol + "?color=" + encodeURIComponent(color.toString())
    }

    component Spring: NumberAnimation {
        property var curve: Motion.snappy
        duration: curve.duration
        easing: curve.easing
    }

    component Divider: Item {
        objectName: "divider"
        width: 11
        height: 22
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Rectangle { x: 5; width: 1; height: parent.height; color: Ink.line }
    }

    // A symbol in a square or round frame; a tap inside the circle (round) or the square runs
    // `tapped`.
    component Button: Item {
        id: button
        property string symbol
        property int symbolSize: 17
        property color tint: Ink.text
        property bool round: true
        signal tapped
        property alias glyph: glyph
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Image {
            id: glyph
            objectName: "glyph"
            anchors.centerIn: parent
            width: button.symbolSize
            height: button.symbolSize
            sourceSize: Qt.size(button.symbolSize, button.symbolSize)
            source: toolbar.iconSource(button.symbol, button.tint)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: (mouse) => {
                const dx = mouse.x - width / 2, dy = mouse.y - height / 2
                if (!button.round || dx * dx + dy * dy <= width * width / 4)
                    button.tapped()
            }
        }
    }

    // The square of the smart-ink switch and the mark styles: filled with the text colour when on.
    component Chip: Button {
        id: chip
        property bool on: false
        width: 32
        height: 32
        round: false
        symbolSize: 16
        tint: on ? Ink.onText : Ink.text
        Rectangle {
            objectName: "fill"
            anchors.fill: parent
            z: -1
            radius: 9
            antialiasing: true
            color: chip.on ? Ink.text : Ink.chip
            Behavior on color { ColorAnimation { duration: Motion.quick.duration; easing: Motion.quick.easing } }
        }
    }

    // A group that enters growing from 0.6 and fading in, and leaves the same way, while the row
    // closes up behind it.
    component Group: Item {
        id: group
        property bool shown: false
        default property alias content: inner.data
        readonly property real fullWidth: inner.implicitWidth
        property real reveal: shown ? 1 : 0
        Behavior on reveal { Spring { } }
        width: fullWidth * Math.max(0, reveal)
        height: inner.implicitHeight
        visible: reveal > 0.001
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        Row {
            id: inner
            anchors.centerIn: parent
            spacing: toolbar.gap
            opacity: Math.min(1, Math.max(0, group.reveal))
            scale: 0.6 + 0.4 * group.reveal
        }
    }

    Item {
        id: body
        objectName: "body"
        x: toolbar.margin + (toolbar.widestRow - row.width) / 2
        y: toolbar.margin
        width: row.width + 16
        height: row.height + 12

        // Drops into place growing and fading in when drawing starts; rises, shrinks and fades
        // when it ends.
        transformOrigin: Item.Top
        scale: toolbar.m.drawing ? 1 : 0.9
        opacity: toolbar.m.drawing ? 1 : 0
        transform: Translate {
            y: toolbar.m.drawing ? 0 : -14
            Behavior on y { Spring { curve: Motion.bouncy } }
        }
        Behavior on scale { Spring { curve: Motion.bouncy } }
        Behavior on opacity { Spring { curve: Motion.bouncy } }

        // A soft shadow, black at 0.14, about 16 points wide, 6 points lower.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 4
                x: -spread / 2
                y: 6 - spread / 2
                width: body.width + spread
                height: body.height + spread
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.14 / 4)
                antialiasing: true
            }
        }
        Glass {
            objectName: "capsule"
            anchors.fill: parent
            radius: height / 2
        }

        Row {
            id: row
            objectName: "row"
            x: 8
            y: 6
            spacing: toolbar.gap
            layoutDirection: Qt.LeftToRight

            Item {
                id: tools
                objectName: "tools"
                width: toolButtons.implicitWidth
                height: 38
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    objectName: "selection"
                    width: 38
                    height: 38
                    radius: 19
                    antialiasing: true
                    color: Ink.text
                    x: toolbar.m.tool * (38 + toolbar.gap)
                    Behavior on x { Spring { } }
                }
                Row {
                    id: toolButtons
                    spacing: toolbar.gap
                    Repeater {
                        model: toolbar.m.tools
                        Button {
                            required property var modelData
                            objectName: "tool-" + modelData.raw
                            width: 38
                            height: 38
                            symbolSize: 18
                            symbol: modelData.icon
                            tint: toolbar.m.tool === modelData.raw ? Ink.onText : Ink.text
                            onTapped: toolbar.m.chooseTool(modelData.raw)
                        }
                    }
                }
            }

            Group {
                id: penGroup
                objectName: "penGroup"
                shown: toolbar.m.showsSmartInk
                Divider { }
                Chip {
                    id: smart
                    objectName: "smartInk"
                    symbol: toolbar.m.smartInkIcon
                    on: toolbar.m.smartInk
                    onTapped: toolbar.m.toggleSmartInk()

                    // The wand bounces each time smart ink is switched.
                    Connections {
                        target: toolbar.m
                        function onSmartInkChanged() { bounce.restart() }
                    }
                    SequentialAnimation {
                        id: bounce
                        NumberAnimation { target: smart.glyph; property: "scale"; to: 1.3; duration: 110; easing.type: Easing.OutQuad }
                        Spring { target: smart.glyph; property: "scale"; to: 1; curve: Motion.bouncy }
                    }

                    HoverHandler { id: hover }
                    ToolTip {
                        objectName: "help"
                        parent: smart
                        visible: hover.hovered
                        delay: 600
                        y: smart.height + 4
                        x: (smart.width - width) / 2
                        margins: -1
                        padding: 4
                        text: toolbar.m.smartInkHelp
                        font: Font_.body(11)
                        contentItem: Text {
                            text: toolbar.m.smartInkHelp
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

            Group {
                id: markGroup
                objectName: "markGroup"
                shown: toolbar.m.showsMarkStyles
                Divider { }
                Repeater {
                    model: toolbar.m.markStyles
                    Chip {
                        required property var modelData
                        objectName: "mark-" + modelData.raw
                        symbol: modelData.icon
                        on: toolbar.m.markStyle === modelData.raw
                        onTapped: toolbar.m.chooseMarkStyle(modelData.raw)
                    }
                }
            }

            Row {
                id: fixedTail
                spacing: toolbar.gap
                anchors.verticalCenter: parent.verticalCenter
                Divider { }
                Repeater {
                    model: toolbar.m.accents
                    Item {
                        id: swatch
                        required property var modelData
                        objectName: "swatch-" + modelData.raw
                        readonly property bool current: toolbar.m.currentAccent === modelData.raw
                        width: 30
                        height: 30
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            objectName: "dot"
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            radius: 10
                            antialiasing: true
                            color: swatch.modelData.color
                            border.width: 1
                            border.color: Ink.line
                        }
                        Rectangle {
                            objectName: "ring"
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            radius: 13
                            antialiasing: true
                            color: "transparent"
                            border.color: Ink.text
                            border.width: swatch.current ? 2 : 0
                            Behavior on border.width { Spring { curve: Motion.quick } }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: (mouse) => {
                                const dx = mouse.x - 15, dy = mouse.y - 15
                                if (dx * dx + dy * dy <= 225)
                                    toolbar.m.chooseAccent(swatch.modelData.raw)
                            }
                        }
                    }
                }
                Divider { }
                Button {
                    objectName: "undo"
                    width: 34
                    height: 34
                    symbol: toolbar.m.undoIcon
                    onTapped: toolbar.m.undo()
                }
                Button {
                    objectName: "clear"
                    width: 34
                    height: 34
                    symbol: toolbar.m.clearIcon
                    onTapped: toolbar.m.clear()
                }
                Divider { }
                Button {
                    objectName: "close"
                    width: 34
                    height: 34
                    symbol: toolbar.m.closeIcon
                    onTapped: toolbar.m.close()
                }
            }
        }
    }
}
