import QtQuick
import Sumavel

// The bar button: the catalogue image `name` at `size` x `size` points
// (fitted, centred, tinted with `color` when given) with 8 points of space
// left and right, in a touch area of at least 44 x 44 points; the content
// dims while pressed. Without an onPressed handler connected the button is
// inert. `directional` (false by default) marks a picture that points the
// reading way (back, chevrons): it is drawn mirrored right to left.
// `label` is what the button does, for screen readers (the picture's name
// when not given).
//   AppBarButton { name: "icon_Add"; label: L10n.tr("add"); size: 24; onPressed: ... }
Item {
    id: button

    property string name
    property string label
    property var color: undefined
    property real size: 24
    property bool directional: false
    readonly property bool down: touch.pressed

    signal pressed()

    implicitWidth: Math.max(44, size + 16)
    implicitHeight: Math.max(44, size)

    Accessible.role: Accessible.Button
    Accessible.name: label.length > 0 ? label : name
    Accessible.onPressAction: button.pressed()

    AppImage {
        objectName: "barButtonImage"
        anchors.centerIn: parent
        width: button.size
        height: button.size
        name: button.name
        color: button.color
        directional: button.directional
        opacity: touch.pressed ? 0.4 : 1
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.pressed()
    }
}
