import QtQuick
import Sumavel

// The athan sound chooser over the whole settings page: "Done" stores the
// marked sound, "Cancel" keeps it only for this page; a tap on a row marks
// it and plays it from its start.
Item {
    id: overlay
    objectName: "soundOverlay"

    required property var screenState
    readonly property color theme: Prefs.themeInk

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent } // the page below takes no taps
    }

    Rectangle {
        id: box
        objectName: "soundBox"
        anchors.centerIn: parent
        width: 300
        height: 480
        radius: 10
        color: "white"
        border.width: 1
        border.color: "#FF404040"
        clip: true

        Rectangle {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            height: 48
            color: overlay.theme

            Text {
                objectName: "soundDone"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 65
                height: 35
                text: "Done"
                font: AppFont.system(17)
                color: "white"
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: overlay.screenState.soundDone()
                MouseArea { anchors.fill: parent; onClicked: overlay.screenState.soundDone() }
            }
            Text {
                objectName: "soundCancel"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                height: 40
                leftPadding: 12
                rightPadding: 12
                text: "Cancel"
                font: AppFont.system(17)
                color: "white"
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: overlay.screenState.soundCancel()
                MouseArea { anchors.fill: parent; onClicked: overlay.screenState.soundCancel() }
            }
        }

        Column {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 1
            anchors.rightMargin: 1

            Repeater {
                model: overlay.screenState.sounds
                delegate: Item {
                    id: soundRow
                    required property string displayName
                    required property bool marked
                    required property int index
                    objectName: "soundRow" + index
                    width: parent.width
                    height: 40

                    Text {
                        objectName: soundRow.objectName + "_name"
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: soundRow.displayName
                        font: AppFont.system(17)
                        color: "black"
                    }
                    Text {
                        objectName: soundRow.objectName + "_check"
                        visible: soundRow.marked
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2713"
                        font.pixelSize: 22
                        font.bold: true
                        color: overlay.theme
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 0.5
                        color: "#FFC6C6C8"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: overlay.screenState.tapSound(soundRow.index)
                    }
                }
            }
            Item { width: 1; height: 44 }
            Rectangle {
                x: 16
                width: parent.width - 16
                height: 0.5
                color: "#FFC6C6C8"
            }
        }
    }
}
