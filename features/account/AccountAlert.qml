import QtQuick
import QtQuick.Controls
import Sumavel

// The account screens' alert (AccountAlerts in C++): title, message, an
// optional one-line text field, and one or two buttons. It completes
// `completion` with true / the field's text for OK, false / null for
// cancel, and removes itself.
Item {
    id: alert
    objectName: "accountAlert"
    anchors.fill: parent
    z: 99600

    property string title
    property string message
    property string okLabel
    property string cancelLabel
    property bool destructive: false
    property bool hasField: false
    property string fieldText
    property string placeholder
    property bool requireText: false
    property QtObject completion: null

    // It takes the keyboard from the form beneath (its field, when it has one).
    Component.onCompleted: if (!alert.hasField) alert.forceActiveFocus(); else field.forceActiveFocus()
    function finish(value) { alert.visible = false; if (completion) completion.complete(value) }
    // The keyboard: Return presses OK when it can be pressed, Back cancels
    // (or presses the one button of an alert without cancel).
    function keyAccept() { if (okButton.usable) alert.finish(alert.hasField ? field.text : true) }
    function keyBack() {
        if (alert.cancelLabel.length > 0)
            alert.finish(alert.hasField ? null : false)
        else
            alert.finish(true)
    }

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        objectName: "accountAlertBox"
        anchors.centerIn: parent
        width: 270
        height: content.height
        radius: 14
        color: "#FFF2F2F2"
        clip: true

        Column {
            id: content
            width: parent.width

            Item { width: 1; height: 19 }
            Text {
                objectName: "accountAlertTitle"
                width: parent.width; leftPadding: 16; rightPadding: 16
                text: alert.title
                visible: text.length > 0
                font: AppFont.system(17, { weight: 600 })
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "accountAlertMessage"
                width: parent.width; leftPadding: 16; rightPadding: 16; topPadding: 2
                text: alert.message
                visible: text.length > 0
                font: AppFont.system(13)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: alert.hasField ? 12 : 0 }
            Rectangle {
                visible: alert.hasField
                x: 16; width: parent.width - 32; height: 30
                radius: 6; color: "white"; border.color: "#FFC8C8CC"
                TextInput {
                    id: field
                    objectName: "accountAlertField"
                    anchors.fill: parent; anchors.leftMargin: 6; anchors.rightMargin: 6
                    verticalAlignment: TextInput.AlignVCenter
                    text: alert.fieldText
                    font: AppFont.system(13)
                    clip: true
                    focus: alert.hasField
                    onAccepted: alert.keyAccept()
                    Accessible.role: Accessible.EditableText
                    Accessible.name: alert.placeholder.length > 0 ? alert.placeholder : alert.title
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text.length === 0
                        text: alert.placeholder
                        font: field.font
                        color: "#FF6E6E73"
                    }
                }
            }
            Item { width: 1; height: 19 }
            Rectangle { width: parent.width; height: 1; color: "#FFC8C8CC" }

            Row {
                width: parent.width
                height: 44
                Rectangle {
                    objectName: "accountAlertCancel"
                    Accessible.role: Accessible.Button
                    Accessible.name: alert.cancelLabel
                    visible: alert.cancelLabel.length > 0
                    width: visible ? parent.width / 2 - 0.5 : 0
                    height: parent.height
                    color: cancelTouch.pressed ? "#FFE0E0E0" : "transparent"
                    Text { anchors.centerIn: parent; text: alert.cancelLabel; font: AppFont.system(17); color: "#FF0066CC" }
                    MouseArea { id: cancelTouch; anchors.fill: parent; onClicked: alert.finish(alert.hasField ? null : false) }
                }
                Rectangle { visible: alert.cancelLabel.length > 0; width: 1; height: parent.height; color: "#FFC8C8CC" }
                Rectangle {
                    id: okButton
                    objectName: "accountAlertOk"
                    Accessible.role: Accessible.Button
                    Accessible.name: alert.okLabel
                    readonly property bool usable: !alert.requireText || field.text.trim().length > 0
                    width: alert.cancelLabel.length > 0 ? parent.width / 2 - 0.5 : parent.width
                    height: parent.height
                    enabled: usable
                    color: okTouch.pressed ? "#FFE0E0E0" : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: alert.okLabel
                        font: AppFont.system(17, { weight: alert.cancelLabel.length > 0 && !alert.destructive ? 600 : 400 })
                        color: !parent.usable ? "#FFB0B0B5" : (alert.destructive ? "#FFFF3B30" : "#FF0066CC")
                    }
                    MouseArea { id: okTouch; anchors.fill: parent; onClicked: alert.finish(alert.hasField ? field.text : true) }
                }
            }
        }
    }
}
