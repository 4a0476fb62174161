import QtQuick
import Sumavel

// The copy confirmation (QuranAIHud.toast in C++): a dark box near the
// bottom of the window; touches pass through.
Item {
    id: toast
    objectName: "quranAIToast"
    anchors.fill: parent
    z: 99100

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10 + ScreenInsets.bottom
        height: label.implicitHeight + 24
        radius: 10
        color: Qt.rgba(0, 0, 0, 0.8)

        Text {
            id: label
            objectName: "quranAIToastText"
            anchors.centerIn: parent
            text: "copied to clipboard"
            font: AppFont.system(16)
            color: "white"
        }
    }
}
