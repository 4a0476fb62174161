import QtQuick

// A button that dims its content to 0.2 while a finger is on it; a
// completed tap runs `clicked`. The whole area of the content reacts.
Item {
    id: button
    default property alias content: holder.data
    readonly property bool pressed: area.pressed && area.containsMouse
    signal clicked()
    // What the button does, for screen readers.
    property string label

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: button.pressed ? 0.2 : 1
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
