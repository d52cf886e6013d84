import QtQuick
import Brixol

// The stage over the whole screen: a dimmed backdrop and the card with the text. A click on
// either closes it. Empty and transparent while no text is on stage.
Item {
    id: view
    required property QtObject m // StageModel
    required property QtObject c // Stage

    component Spring: NumberAnimation {
        property var curve: Motion.bouncy
        duration: curve.duration
        easing: curve.easing
    }

    Rectangle {
        id: backdrop
        objectName: "backdrop"
        anchors.fill: parent
        color: "black"
        opacity: view.m.present ? 0.4 : 0
        visible: opacity > 0
        Behavior on opacity { Spring {} }
        MouseArea {
            anchors.fill: parent
            enabled: view.m.present
            onClicked: view.c.hide()
        }
    }

    Item {
        id: card
        objectName: "card"
        anchors.centerIn: parent
        width: view.m.cardWidth
        height: view.m.cardHeight
        opacity: view.m.present ? 1 : 0
        scale: view.m.present ? 1 : 0.88
        visible: opacity > 0
        Behavior on opacity { Spring {} }
        Behavior on scale { Spring {} }

        // The software renderer has no blur: a soft offset plate stands in for the shadow.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 18
            anchors.bottomMargin: -18
            radius: 44
            color: Qt.rgba(0, 0, 0, 0.18)
            antialiasing: true
        }
        Rectangle {
            anchors.fill: parent
            radius: 44
            color: Qt.rgba(Ink.card.r, Ink.card.g, Ink.card.b, 0.95)
            border.width: 0.5
            border.color: Ink.line
            antialiasing: true
        }
        Text {
            objectName: "cardText"
            anchors.centerIn: parent
            width: view.m.textWidth + 1
            text: view.m.displayText
            font: Font_.head(view.m.fontSize, "Black")
            color: Ink.text
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            horizontalAlignment: Text.AlignHCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: view.m.lineHeight
            textFormat: Text.PlainText
        }
        MouseArea {
            anchors.fill: parent
            enabled: view.m.present
            onClicked: view.c.hide()
        }
    }
}
