import QtQuick
import Brixol

// The display page: the pointer highlight and its options, the spotlight, the zoom and the
// keystroke display. Every control edits the settings store at once.
Column {
    id: page
    required property QtObject m
    readonly property var t: m.t

    Section { objectName: "secPointer"; title: page.t.secPointer }
    FeatureRow {
        objectName: "pointer"
        width: page.width
        icon: "cursorarrow.rays"
        title: page.t.pointerTitle
        sub: page.m.pointerSubtitle
        shortcut: "H"
        isOn: Settings.pointer
        onToggled: Settings.pointer = !Settings.pointer
    }
    Grid {
        id: chips
        objectName: "chips"
        width: page.width
        spacing: 8
        columns: Math.max(1, Math.floor((width + 8) / (92 + 8)))
        readonly property real cell: (width - (columns - 1) * 8) / columns
        Repeater {
            model: page.m.chips
            Chip {
                required property var modelData
                objectName: "chip-" + modelData.member
                width: chips.cell
                icon: modelData.icon
                title: modelData.title
                isOn: Settings[modelData.member]
                onToggled: Settings[modelData.member] = !Settings[modelData.member]
            }
        }
    }
    Gap { height: 12 }
    Item {
        objectName: "colourRow"
        width: page.width
        height: 32
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Repeater {
                model: page.m.accents
                Item {
                    id: swatch
                    required property var modelData
                    objectName: "swatch-" + modelData.raw
                    width: 20
                    height: 26
                    Rectangle {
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
                        border.width: Settings.accent === swatch.modelData.raw ? 2 : 0
                        Behavior on border.width { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: (mouse) => {
                            const dx = mouse.x - 10, dy = mouse.y - 13
                            if (dx * dx + dy * dy <= 100)
                                Settings.accent = swatch.modelData.raw
                        }
                    }
                }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Pill {
                objectName: "pill-ring"
                title: page.t.pillRing
                selected: Settings.ringStyle === "ring"
                onClicked: Settings.ringStyle = "ring"
            }
            Pill {
                objectName: "pill-disc"
                title: page.t.pillDisc
                selected: Settings.ringStyle === "disc"
                onClicked: Settings.ringStyle = "disc"
            }
        }
    }
    Gap { height: 12 }
    ValueLabel { objectName: "sizeLabel"; width: page.width; title: page.t.size; value: page.m.sizeText }
    Gap { height: 6 }
    MonoSlider {
        objectName: "sizeSlider"
        width: page.width
        from: 0.6
        to: 1.8
        value: Settings.size
        onMoved: (v) => Settings.size = v
    }
    Gap { height: 12 }
    CheckRow {
        width: page.width
        objectName: "autoMeeting"
        title: page.t.autoMeeting
        isOn: Settings.autoMeeting
        onToggled: Settings.autoMeeting = !Settings.autoMeeting
    }
    Gap { height: 8 + 6 }
    Divider { width: page.width }
    Section { title: page.t.secFocus }
    FeatureRow {
        objectName: "spotlight"
        width: page.width
        icon: "flashlight.on.fill"
        title: page.t.spotTitle
        sub: page.t.spotSub
        shortcut: "S"
        isOn: Settings.spotlight
        onToggled: Settings.spotlight = !Settings.spotlight
    }
    Reveal {
        objectName: "spotBlock"
        width: page.width
        shown: Settings.spotlight
        ValueLabel { objectName: "radiusLabel"; width: page.width; title: page.t.radius; value: page.m.spotRadiusText }
        Gap { height: 6 }
        MonoSlider {
            objectName: "radiusSlider"
            width: page.width
            from: 70
            to: 300
            value: Settings.spotRadius
            onMoved: (v) => Settings.spotRadius = v
        }
        Gap { height: 10 }
        ValueLabel { objectName: "dimLabel"; width: page.width; title: page.t.dim; value: page.m.dimText }
        Gap { height: 6 }
        MonoSlider {
            objectName: "dimSlider"
            width: page.width
            from: 0.25
            to: 0.85
            value: Settings.dim
            onMoved: (v) => Settings.dim = v
        }
        Gap { height: 10 }
    }
    FeatureRow {
        objectName: "zoom"
        width: page.width
        icon: "plus.magnifyingglass"
        title: page.t.zoomTitle
        sub: page.t.zoomSub
        shortcut: "Z"
        isOn: Settings.zoomOn
        onToggled: Settings.zoomOn = !Settings.zoomOn
    }
    ValueLabel { objectName: "zoomLabel"; width: page.width; title: page.t.zoomStrength; value: page.m.zoomText }
    Gap { height: 6 }
    MonoSlider {
        objectName: "zoomSlider"
        width: page.width
        from: 1.5
        to: 5.0
        value: Settings.zoom
        onMoved: (v) => Settings.zoom = v
    }
    Gap { height: 10 + 6 }
    Divider { width: page.width }
    Section { title: page.t.secAudience }
    FeatureRow {
        objectName: "keys"
        width: page.width
        icon: "command"
        title: page.t.keysTitle
        sub: page.t.keysSub
        shortcut: "K"
        isOn: Settings.keys
        onToggled: Settings.keys = !Settings.keys
    }
    Reveal {
        objectName: "keysAllBlock"
        width: page.width
        slide: false
        shown: Settings.keys
        CheckRow {
            width: page.width
            objectName: "keysAll"
            title: page.t.keysAll
            isOn: Settings.keysAll
            onToggled: Settings.keysAll = !Settings.keysAll
        }
        Gap { height: 10 }
    }
}
