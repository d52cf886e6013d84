import QtQuick
import QtQuick.Controls
import Brixol
import "qrc:/qml/shell"
import "qrc:/qml/panel"

// The box panel: a glass card with three folder tabs over a grid of cards, the empty state and a
// footer of key hints. Everything it decides comes from `box` (the controller), `ui` (tab,
// highlight, shown) and `cards` (the grid's list). No control here takes the keyboard: every key
// reaches the controller first.
Item {
    id: view
    required property QtObject box
    required property QtObject ui
    required property QtObject cards

    readonly property int margin: 36
    implicitWidth: 470 + 2 * margin
    implicitHeight: glass.height + 2 * margin

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // Where the pointer last was, in the window (the panel sets it when it opens). Cards that
    // scroll or spring under a pointer at rest get hover events too; only a pointer that moved
    // picks a card, or the keys could not scroll the grid.
    property point hoverAt: Qt.point(-1, -1)
    function hovered(item, x, y) {
        const p = item.mapToItem(null, x, y)
        // Mapped back through moving, scaling cards: a pointer at rest may differ by a fraction.
        const moved = Math.abs(p.x - view.hoverAt.x) + Math.abs(p.y - view.hoverAt.y) > 1.5
        view.hoverAt = p
        return moved
    }

    function iconSource(symbol, color) {
        return "image://icon/" + symbol + "?color=" + encodeURIComponent(color.toString())
    }

    component Spring: NumberAnimation {
        property var curve: Motion.snappy
        duration: curve.duration
        easing: curve.easing
    }

    // A key and what it does, the key always left to right.
    component Hint: Row {
        property string key
        property string label
        spacing: 4
        Text {
            text: parent.key
            font: Font_.mono(11)
            color: Ink.text
            LayoutMirroring.enabled: false
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: parent.label
            font: Font_.body(11)
            color: Ink.mute
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        id: glass
        objectName: "card"
        x: view.margin
        y: view.margin
        width: 470
        height: body.implicitHeight + 28

        property real reveal: view.ui.shown ? 1 : 0
        Behavior on reveal {
            Spring { curve: view.ui.shown ? Motion.bouncy : Motion.quick }
        }
        scale: 0.92 + 0.08 * reveal
        opacity: Math.max(0, Math.min(1, reveal))

        // The shadow: black at 18 %, 14 down, spread softly.
        Repeater {
            model: 4
            delegate: Rectangle {
                required property int index
                x: -index * 3
                y: 14 - index * 3 + 4
                width: glass.width + index * 6
                height: glass.height + index * 6
                radius: 28 + index * 3
                color: Qt.rgba(0, 0, 0, 0.045)
            }
        }
        Glass {
            anchors.fill: parent
            radius: 28
        }

        Column {
            id: body
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 12

            Column {
                width: parent.width
                FolderTabs {
                    objectName: "tabs"
                    width: parent.width
                    titles: ["الكل", "صور", "نصوص"]
                    selection: view.ui.tab
                    onPicked: (index) => view.ui.tab = index
                }
                Rectangle {
                    id: content
                    objectName: "content"
                    width: parent.width
                    height: 360
                    radius: 22
                    color: Ink.card

                    Column {
                        objectName: "empty"
                        visible: view.cards.count === 0
                        anchors.centerIn: parent
                        spacing: 10
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 30
                            height: 30
                            sourceSize: Qt.size(30, 30)
                            source: view.iconSource("tray", Ink.mute)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "الصندوق فارغ"
                            font: Font_.head(15)
                            color: Ink.text
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "انسخ نصاً أو صورة، أو خذ لقطة شاشة."
                            font: Font_.body(12)
                            color: Ink.mute
                        }
                    }

                    GridView {
                        id: grid
                        objectName: "grid"
                        visible: view.cards.count > 0
                        // Each cell is a card plus half the 10-point gap on every side.
                        x: 7
                        y: 7
                        width: parent.width - 14
                        height: parent.height - 14
                        clip: true
                        cellWidth: width / 3
                        cellHeight: 114
                        // Mirrored with the panel: the first card at the top right.
                        layoutDirection: Qt.LeftToRight
                        boundsBehavior: Flickable.StopAtBounds
                        interactive: true
                        ScrollBar.vertical: null
                        cacheBuffer: 114
                        model: view.cards
                        topMargin: 0
                        bottomMargin: 0

                        add: Transition {
                            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                        }
                        remove: Transition {
                            NumberAnimation { property: "scale"; to: 0.9; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                            NumberAnimation { property: "opacity"; to: 0; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                        }
                        displaced: Transition {
                            NumberAnimation { properties: "x,y"; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                            NumberAnimation { properties: "scale,opacity"; to: 1; duration: Motion.smooth.duration }
                        }
                        move: Transition {
                            NumberAnimation { properties: "x,y"; duration: Motion.smooth.duration; easing: Motion.smooth.easing }
                        }

                        delegate: Item {
                            id: cell
                            objectName: "cell" + index
                            required property int index
                            required property string kind
                            required property string text
                            required property bool pinned
                            required property string badge
                            required property string thumb
                            width: grid.cellWidth
                            height: grid.cellHeight

                            BoxCard {
                                id: cardItem
                                x: 5
                                y: 5
                                width: cell.width - 10
                                height: 104
                                kind: cell.kind
                                text: cell.text
                                pinned: cell.pinned
                                badge: cell.badge
                                thumb: cell.thumb
                                selected: view.ui.selected === cell.index
                            }

                            MouseArea {
                                anchors.fill: cardItem
                                hoverEnabled: true
                                acceptedButtons: Qt.LeftButton | Qt.RightButton
                                property point pressedAt
                                property bool dragged: false
                                onEntered: {
                                    if (view.hovered(this, mouseX, mouseY))
                                        view.ui.selected = cell.index
                                }
                                onPressed: (mouse) => {
                                    pressedAt = Qt.point(mouse.x, mouse.y)
                                    dragged = false
                                }
                                onPositionChanged: (mouse) => {
                                    if (view.hovered(this, mouse.x, mouse.y) && !pressed)
                                        view.ui.selected = cell.index
                                    if (!pressed || dragged || !(mouse.buttons & Qt.LeftButton))
                                        return
                                    const dx = mouse.x - pressedAt.x, dy = mouse.y - pressedAt.y
                                    if (dx * dx + dy * dy > 36) {
                                        dragged = true
                                        view.box.drag(cell.index, cardItem)
                                    }
                                }
                                onClicked: (mouse) => {
                                    if (dragged)
                                        return
                                    if (mouse.button === Qt.RightButton)
                                        menu.openFor(cell.index, mapToItem(glass, mouse.x, mouse.y))
                                    else
                                        view.box.chooseRow(cell.index)
                                }
                            }
                        }
                    }

                    // Just far enough to show the highlighted card.
                    NumberAnimation {
                        id: scroll
                        target: grid
                        property: "contentY"
                        duration: Motion.quick.duration
                        easing: Motion.quick.easing
                    }
                    Connections {
                        target: view.ui
                        function onSelectedChanged() {
                            const i = view.ui.selected
                            if (i < 0 || i >= grid.count)
                                return
                            const top = Math.floor(i / 3) * grid.cellHeight + grid.originY
                            const from = scroll.running ? scroll.to : grid.contentY
                            let to = from
                            if (top < from)
                                to = top
                            else if (top + grid.cellHeight > from + grid.height)
                                to = top + grid.cellHeight - grid.height
                            if (to === from)
                                return
                            scroll.stop()
                            scroll.to = to
                            scroll.start()
                        }
                        function onTabChanged() {
                            scroll.stop()
                            grid.positionViewAtBeginning()
                        }
                    }
                }
            }

            Item {
                objectName: "footer"
                x: 8
                width: parent.width - 16
                height: hints.implicitHeight
                Row {
                    id: hints
                    anchors.left: parent.left
                    spacing: 14
                    Hint { key: "1–9"; label: "لصق فوري" }
                    Hint { key: "↩"; label: "لصق" }
                    Hint { key: "⌫"; label: "حذف" }
                    Text {
                        text: "أو اسحب لأي مكان"
                        font: Font_.body(11)
                        color: Ink.mute
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Text {
                    objectName: "clearAll"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "مسح الكل"
                    font: Font_.body(11)
                    color: Ink.mute
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: view.box.clearAll()
                    }
                }
            }
        }

        // The card's context menu; it never takes the keyboard.
        Popup {
            id: menu
            objectName: "menu"
            property int row: -1
            property var items: []
            focus: false
            padding: 5
            closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnReleaseOutside
            function openFor(row, at) {
                menu.row = row
                menu.items = view.cards.menu(row)
                x = Math.max(8, Math.min(at.x, glass.width - implicitWidth - 8))
                y = Math.max(8, Math.min(at.y, glass.height - implicitHeight - 8))
                open()
            }
            background: Rectangle {
                radius: 10
                color: Ink.card
                border.width: 1
                border.color: Ink.line
            }
            contentItem: Column {
                width: 190
                Repeater {
                    model: menu.items
                    delegate: Item {
                        required property var modelData
                        required property int index
                        objectName: "menuItem" + index
                        readonly property bool divider: modelData.action === 3
                        width: 190
                        height: divider ? 9 : 28
                        Rectangle {
                            visible: parent.divider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Ink.line
                        }
                        Rectangle {
                            visible: !parent.divider && hover.containsMouse && parent.modelData.enabled
                            anchors.fill: parent
                            radius: 6
                            color: Ink.chip
                        }
                        Text {
                            visible: !parent.divider
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            text: parent.modelData.title
                            font: Font_.body(12)
                            color: parent.modelData.enabled ? Ink.text : Ink.mute
                        }
                        MouseArea {
                            id: hover
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !parent.divider && parent.modelData.enabled
                            onClicked: {
                                menu.close()
                                view.box.menuAction(menu.row, parent.modelData.action)
                            }
                        }
                    }
                }
            }
        }
    }
}
