import QtQuick
import Brixol

// A block that appears by growing from its top edge while fading in, and leaves the same way;
// `slide` false makes it only fade. The content is laid out in a column.
Item {
    id: reveal
    property bool shown: false
    property bool slide: true
    default property alias content: column.data
    property real amount: shown ? 1 : 0
    Behavior on amount { NumberAnimation { duration: Motion.snappy.duration; easing: Motion.snappy.easing } }

    implicitWidth: column.implicitWidth
    implicitHeight: slide ? column.implicitHeight * amount : (shown ? column.implicitHeight : 0)
    visible: amount > 0.001
    clip: slide && amount < 1

    Column {
        id: column
        width: reveal.width
        opacity: reveal.amount
        y: reveal.slide ? -column.implicitHeight * (1 - reveal.amount) * 0.3 : 0
    }
}
