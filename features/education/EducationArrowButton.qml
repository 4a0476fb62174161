import QtQuick
import Sumavel

// An arrow button of the guides: a white 50-point box with 5-point corners
// and a soft shadow, in a 54-point square. The image is drawn at half
// opacity while pressed or disabled; a disabled button ignores touches.
Item {
    id: button

    property string imageName
    property color tint: Prefs.themeInk
    readonly property bool pressed: touch.pressed

    signal tapped()
    // What the button does, for screen readers.
    property string label

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.tapped()

    width: 54
    height: 54

    SoftShadow {
        x: 2
        y: 2
        width: 50
        height: 50
        cornerRadius: 5
        offsetY: 2
        blurRadius: EducationKit.shadowBlur(15)
        color: EducationKit.shadowColor()
    }

    Rectangle {
        x: 2
        y: 2
        width: 50
        height: 50
        radius: 5
        color: "white"

        AppImage {
            objectName: "arrowImage"
            anchors.fill: parent
            anchors.margins: 15
            name: button.imageName
            color: button.tint
            opacity: touch.pressed || !button.enabled ? 0.5 : 1
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
