import QtQuick
import Sumavel

// An alert with a title, a message and one button (made by
// Sheets.showSimpleAlert). A tap outside does nothing; the button closes the
// alert, then runs the alert's action. The alert removes itself when its
// closing fade ends.
Item {
    id: alert
    objectName: "simpleAlert"

    property string title
    property string message
    property string buttonText
    property var tapAction: null
    readonly property alias progress: transition.progress
    readonly property alias closing: transition.closing

    anchors.fill: parent
    z: 1001

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        opacity: alert.progress
        MouseArea {
            anchors.fill: parent // swallows taps; the alert stays
        }
    }

    Rectangle {
        id: box
        objectName: "alertBox"
        anchors.centerIn: parent
        width: 270
        height: content.height
        radius: 14
        color: "#FFF2F2F2"
        opacity: alert.progress
        scale: 1.1 - 0.1 * alert.progress
        clip: true

        Column {
            id: content
            width: parent.width

            Item { width: 1; height: 19 }

            Text {
                objectName: "alertTitle"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                text: alert.title
                visible: text.length > 0
                font: AppFont.system(17, { weight: 600 })
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "alertMessage"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 2
                text: alert.message
                visible: text.length > 0
                font: AppFont.system(13)
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item { width: 1; height: 19 }

            Rectangle { width: parent.width; height: 1; color: "#FFC8C8CC" }

            Rectangle {
                objectName: "alertButton"
                width: parent.width
                height: 44
                color: buttonTouch.pressed ? "#FFE0E0E0" : "transparent"
                Accessible.role: Accessible.Button
                Accessible.name: alert.buttonText

                Text {
                    objectName: "alertButtonLabel"
                    anchors.centerIn: parent
                    text: alert.buttonText
                    font: AppFont.system(17)
                    color: "#FF007AFF"
                }

                MouseArea {
                    id: buttonTouch
                    anchors.fill: parent
                    onClicked: transition.choose(alert.tapAction)
                }
            }
        }
    }

    OverlayTransition {
        id: transition
        owner: alert
        showDuration: 250
        hideDuration: 200
        hideEasing: Easing.InCubic
    }

    Component.onCompleted: transition.start()
}
