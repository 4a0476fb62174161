import QtQuick
import Sumavel

// The tools' modal alert (showToolsAlert in C++): a dimmed window with a
// box holding the title, the body (content, else message) and one action
// per button; only the buttons close it.
Item {
    id: alert
    objectName: "toolsAlert"
    anchors.fill: parent
    z: 99500

    property string title
    property string message
    property var buttons
    property int cancelIndex: -1
    // Whether the other button destroys something: Return then takes cancel.
    property bool destructive: false
    property Component content
    property ToolsAlertReply reply

    // It takes the keyboard from the page beneath.
    Component.onCompleted: alert.forceActiveFocus()

    // The keyboard: Back takes the cancel button, Return the other one
    // (the last that is not cancel), or cancel when that one destroys
    // something; neither where there is no such button.
    function keyBack() { if (alert.reply && alert.cancelIndex >= 0) alert.reply.choose(alert.cancelIndex) }
    function keyAccept() {
        if (alert.destructive) {
            alert.keyBack()
            return
        }
        for (let i = (alert.buttons ? alert.buttons.length : 0) - 1; i >= 0; --i) {
            if (i !== alert.cancelIndex) {
                if (alert.reply)
                    alert.reply.choose(i)
                return
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent } // swallows taps; the alert stays
    }

    Rectangle {
        objectName: "toolsAlertBox"
        anchors.centerIn: parent
        width: 270
        height: column.height
        radius: 14
        color: "#FFF2F2F2"
        clip: true

        Column {
            id: column
            width: parent.width

            Item { width: 1; height: 19 }

            Text {
                objectName: "toolsAlertTitle"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                visible: alert.title.length > 0
                text: alert.title
                font: AppFont.system(17, { weight: 600 })
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Text {
                objectName: "toolsAlertMessage"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                topPadding: 2
                visible: alert.content === null && alert.message.length > 0
                text: alert.message
                font: AppFont.system(13)
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Loader {
                objectName: "toolsAlertContent"
                width: parent.width
                active: alert.content !== null
                sourceComponent: alert.content
            }

            Item { width: 1; height: 19 }

            Repeater {
                model: alert.buttons
                Column {
                    required property int index
                    required property string modelData
                    width: column.width
                    Rectangle { width: parent.width; height: 1; color: "#FFC8C8CC" }
                    Rectangle {
                        objectName: "toolsAlertButton_" + index
                        width: parent.width
                        height: 44
                        color: touch.pressed ? "#FFE0E0E0" : "transparent"
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData
                        Accessible.onPressAction: if (alert.reply) alert.reply.choose(index)
                        Text {
                            anchors.centerIn: parent
                            text: modelData
                            font: AppFont.system(17, { weight: index === alert.cancelIndex ? 600 : 400 })
                            color: "#FF0066CC"
                        }
                        MouseArea {
                            id: touch
                            anchors.fill: parent
                            onClicked: if (alert.reply) alert.reply.choose(index)
                        }
                    }
                }
            }
        }
    }
}
