import QtQuick

// A touch area around its content: light grey (#D1D1D6) behind the content
// while a finger is down, nothing otherwise; lifting the finger runs onTap.
Item {
    id: area

    property real radius: 0
    default property alias content: holder.data
    readonly property bool down: touch.pressed

    signal tap()
    // What the button does, for screen readers.
    property string label

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: area.tap()

    Rectangle {
        objectName: "highlightPressed"
        anchors.fill: parent
        radius: area.radius
        color: "#D1D1D6"
        visible: touch.pressed
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: area.tap()
    }
}
