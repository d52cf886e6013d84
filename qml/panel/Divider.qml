import QtQuick
import Brixol

// A hairline across the page.
Rectangle {
    implicitHeight: 1
    height: 1
    color: Ink.line
}
