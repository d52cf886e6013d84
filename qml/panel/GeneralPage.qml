import QtQuick
import Brixol

// The general page: the gesture legend, the drawing options, starting at login, the version and
// quitting.
Column {
    id: page
    required property QtObject m
    readonly property var t: m.t

    Section { title: page.t.secGestures }
    GestureRow { width: page.width; keys: "Ctrl"; kind: page.t.held; title: page.t.gestureHub }
    GestureRow { width: page.width; keys: "⇧"; kind: page.t.held; title: page.t.gestureBox }
    GestureRow { width: page.width; keys: "⇧⇧"; kind: page.t.twice; title: page.t.gestureFix }
    GestureRow { objectName: "gestureEsc"; width: page.width; keys: "esc"; kind: ""; title: page.t.gestureEsc }
    Gap { height: 8 + 6 }
    Divider { width: page.width }
    Section { title: page.t.secDrawing }
    CheckRow {
        width: page.width
        objectName: "smartInk"
        title: page.t.smartInk
        isOn: Settings.smartInk
        onToggled: Settings.smartInk = !Settings.smartInk
    }
    Gap { height: 10 }
    CheckRow {
        width: page.width
        objectName: "autoFade"
        title: page.t.autoFade
        isOn: Settings.autoFade
        onToggled: Settings.autoFade = !Settings.autoFade
    }
    Gap { height: 14 + 6 }
    Divider { width: page.width }
    Section { title: page.t.secStart }
    CheckRow {
        width: page.width
        objectName: "login"
        title: page.t.login
        isOn: Settings.loginEnabled
        onToggled: page.m.setLogin(!Settings.loginEnabled)
    }
    Gap { height: 14 }
    Item {
        objectName: "versionRow"
        width: page.width
        height: 32
        Text {
            objectName: "version"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: page.m.versionText
            font: Font_.body(11)
            color: Ink.mute
        }
        Pill {
            objectName: "quit"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: page.t.quit
            onClicked: page.m.quit()
        }
    }
    Gap { height: 10 }
}
