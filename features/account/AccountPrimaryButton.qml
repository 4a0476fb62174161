import QtQuick
import Sumavel

// The full-width 50-point button of the account forms, in the theme colour.
Rectangle {
    id: button
    property string title
    property real cornerRadius: 12
    property bool active: true
    signal clicked()

    width: parent ? parent.width : 300
    height: 50
    radius: cornerRadius
    color: Prefs.themeColor
    opacity: touch.pressed ? 0.8 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title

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
