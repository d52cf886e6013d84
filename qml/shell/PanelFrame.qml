import QtQuick
import Brixol

// The popover's frame: the settings panel's card, 400 points wide, until its content is there.
Item {
    implicitWidth: 400
    implicitHeight: 660

    Glass {
        objectName: "card"
        anchors.fill: parent
        radius: 22
    }
}
