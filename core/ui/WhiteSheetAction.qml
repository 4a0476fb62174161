import QtQuick
import Sumavel

// One button of an action sheet: white, the light background grey while
// pressed, at least 57 points high, the label centred in 20-point system
// blue text with letter spacing -0.4. A tap runs triggered().
Rectangle {
    id: action
    objectName: "whiteSheetAction"

    property string label
    property bool bold: false
    readonly property bool pressed: touch.pressed

    signal triggered()

    implicitHeight: Math.max(57, text.implicitHeight + 32)
    color: pressed ? "#FFEFEFF4" : "white"

    Accessible.role: Accessible.Button
    Accessible.name: label

    Text {
        id: text
        objectName: "sheetActionLabel"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        text: action.label
        font.pixelSize: 20
        font.weight: action.bold ? Font.DemiBold : Font.Normal
        font.letterSpacing: -0.4
        color: "#FF0066CC"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: action.triggered()
    }
}
