import QtQuick
import Brixol

// The clipboard box page: the box switch, how long it keeps things, automatic pasting, opening
// and clearing the box.
Column {
    id: page
    required property QtObject m
    readonly property var t: m.t

    FeatureRow {
        objectName: "boxOn"
        width: page.width
        icon: "tray.full"
        title: page.t.boxTitle
        sub: page.t.boxSub
        shortcut: page.t.boxBadge
        isOn: Settings.boxOn
        onToggled: Settings.boxOn = !Settings.boxOn
    }
    Divider { width: page.width }
    Gap { height: 14 }
    ValueLabel { objectName: "keepLabel"; width: page.width; title: page.t.keep; value: page.t.keepPinned }
    Gap { height: 6 }
    Row {
        objectName: "keepPills"
        spacing: 8
        Repeater {
            model: page.m.keepChoices
            Pill {
                required property var modelData
                objectName: "keep-" + modelData.hours
                title: modelData.title
                selected: Settings.keepHours === modelData.hours
                onClicked: Settings.keepHours = modelData.hours
            }
        }
    }
    Gap { height: 16 }
    Divider { width: page.width }
    Gap { height: 14 }
    CheckRow {
        width: page.width
        objectName: "autoPaste"
        title: page.t.autoPaste
        isOn: Settings.autoPaste
        onToggled: Settings.autoPaste = !Settings.autoPaste
    }
    Gap { height: 16 }
    Row {
        spacing: 8
        Pill {
            objectName: "openBox"
            title: page.t.openBox
            selected: true
            enabled: page.m.canOpenBox
            opacity: enabled ? 1 : 0.4
            onClicked: page.m.openBox()
        }
        Pill {
            objectName: "clearBox"
            title: page.t.clearBox
            onClicked: page.m.clearBox()
        }
    }
    Gap { height: 14 }
    Text {
        objectName: "note"
        width: page.width
        text: page.t.boxNote1 + "\n" + page.t.boxNote2
        font: Font_.body(11)
        color: Ink.mute
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25) + 3
    }
    Gap { height: 10 }
}
