import QtQuick
import Brixol

// A value row: the title at the leading edge, the value (when there is one) at the trailing
// edge in the monospaced font (digits and Latin; a value in Arabic letters keeps the interface
// face); a new value slides in from below as the old one leaves upwards.
Item {
    id: row
    property string title
    property string value

    implicitWidth: titleText.implicitWidth + 12 + valueText.implicitWidth
    implicitHeight: Math.max(titleText.implicitHeight, valueText.implicitHeight)

    Text {
        id: titleText
        objectName: "title"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        font: Font_.body(13)
        color: Ink.text
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(font.pixelSize * 1.25)
    }
    Text {
        id: valueText
        objectName: "value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: row.value.length > 0
        text: row.value
        font: Font_.value(row.value, 11)
        color: Ink.mute
        transform: Translate { id: shift }
        onTextChanged: roll.restart()
        NumberAnimation {
            id: roll
            target: shift
            property: "y"
            from: 4
            to: 0
            duration: Motion.quick.duration
            easing: Motion.quick.easing
        }
    }
}
