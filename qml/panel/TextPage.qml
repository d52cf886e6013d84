import QtQuick
import Brixol

// The text tools page: the missing-permission row (only while the permission is missing), the
// layout corrector, copying the text of a screen region and the selection colour.
Column {
    id: page
    required property QtObject m
    readonly property var t: m.t

    Item {
        objectName: "trustRow"
        visible: !page.m.trusted
        width: page.width
        height: visible ? 32 + 20 : 0
        Image {
            id: hand
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            sourceSize: Qt.size(16, 16)
            source: "image://icon/hand.raised.fill?color=" + encodeURIComponent(Ink.red.toString())
        }
        Text {
            anchors.left: hand.right
            anchors.leftMargin: 10
            anchors.right: grant.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: page.t.trustNeeded
            font: Font_.body(12)
            color: Ink.text
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.25)
        }
        Pill {
            id: grant
            objectName: "grant"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: page.t.grantTrust
            selected: true
            onClicked: page.m.grantTrust()
        }
    }
    Divider { width: page.width; visible: !page.m.trusted }
    FeatureRow {
        objectName: "layoutFix"
        width: page.width
        icon: "character.cursor.ibeam"
        title: page.t.layoutTitle
        sub: page.t.layoutSub
        shortcut: "⇧⇧"
        isOn: Settings.layoutFix
        onToggled: Settings.layoutFix = !Settings.layoutFix
    }
    Divider { width: page.width }
    ActionRow {
        objectName: "ocr"
        width: page.width
        icon: "text.viewfinder"
        title: page.t.ocrTitle
        sub: page.t.ocrSub
        shortcut: "O"
        available: page.m.canCopyText
        onClicked: page.m.copyTextFromScreen()
    }
    Divider { width: page.width }
    SelectionColorRow {
        objectName: "selectionColor"
        width: page.width
        colors: page.m.selColors
        current: page.m.selColor
        currentName: page.m.selColorName
        autoColor: page.m.autoColor
        preview: page.m.selPreview
        title: page.t.selTitle
        subtitle: page.t.selSub
        previewLead: page.t.previewLead
        previewText: page.t.previewText
        onChosen: (id) => page.m.chooseSelColor(id)
    }
}
