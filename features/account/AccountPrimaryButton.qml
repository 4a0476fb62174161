import QtQuick
import Sumavel

// The full-width 50-point button of the account forms, in the theme colour.
// Tab reaches it; Space or Return presses it.
Rectangle {
    id: button
    property string title
    property real cornerRadius: 12
    property bool active: true
    signal clicked()

    width: parent ? parent.width : 300
    height: 50
    radius: cornerRadius
    color: Prefs.themeInk
    opacity: touch.pressed ? 0.8 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: if (button.active) button.clicked()
    activeFocusOnTab: true
    border.width: activeFocus ? 2 : 0
    border.color: "black"
    Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            if (button.active)
                button.clicked()
        }
    }

    Text {
        anchors.centerIn: parent
        text: button.title
        font: AppFont.bold(18)
        color: "white"
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: if (button.active) button.clicked()
    }
}
