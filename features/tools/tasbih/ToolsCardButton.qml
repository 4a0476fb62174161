import QtQuick
import Sumavel

// A square button of the counter's card: rounded, on the background colour
// with a theme-coloured outline and its image tinted with the theme colour.
Rectangle {
    id: button

    property real size: 32
    property string image
    signal tapped()
    // What the button does, for screen readers.
    property string label

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.tapped()

    width: size
    height: size
    radius: 15
    color: AppColors.background
    border.width: 1
    border.color: ToolsColors.borderTheme

    AppImage {
        anchors.centerIn: parent
        width: button.size * 0.6
        height: button.size * 0.6
        name: button.image
        color: Prefs.themeInk
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
