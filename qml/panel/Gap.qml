import QtQuick

// Space between two rows of a page.
Item {
    implicitWidth: 1
}
