import QtQuick
import QtQuick.Controls
import Sumavel

// The page of a route whose screen is not built yet: its name in the bar
// and, in the middle, the name and "not ported yet".
Rectangle {
    id: page
    objectName: "placeholderScreen"
    property string name
    property bool presented: false
    color: "white"

    MouseArea { anchors.fill: parent } // pages below get no touches

    Item {
        id: bar
        objectName: "placeholderBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 44

        Text {
            objectName: "placeholderBack"
            visible: page.presented || page.StackView.index > 0
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            verticalAlignment: Text.AlignVCenter
            text: "‹"
            font.pixelSize: 34
            color: "black"
            MouseArea {
                objectName: "placeholderBackButton"
                anchors.fill: parent
                onClicked: AppRoutes.close(page)
            }
        }

        Text {
            objectName: "placeholderBarTitle"
            anchors.centerIn: parent
            width: parent.width - 2 * 60
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.name
            font.pixelSize: 18
            font.weight: Font.Medium
            color: "black"
        }
    }

    Text {
        objectName: "placeholderText"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        text: page.name + "\nnot ported yet"
        font.pixelSize: 16
        color: Qt.rgba(0, 0, 0, 0.54)
    }
}
