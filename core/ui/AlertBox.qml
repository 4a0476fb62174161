import QtQuick
import Sumavel

// The card of an alert in the system's style: a title, a message and a row
// of buttons (one, or two side by side) under a hairline. Pressing a button
// reports its index through chosen(). Shown inside an OverlayDialog.
Rectangle {
    id: card

    property string title
    property string message
    property var buttons: []
    // Object names of the buttons, in the same order (default "alertButton", "alertButton1", ...).
    property var buttonNames: []
    // Index of the button drawn in semi-bold (the preferred one), or -1.
    property int preferred: -1
    signal chosen(int index)

    // The keyboard's Return: the preferred button, else the last one.
    function keyAccept() { if (buttons.length > 0) chosen(preferred >= 0 ? preferred : buttons.length - 1) }

    width: 270
    height: content.height
    radius: 14
    color: "#FFF2F2F2"
    clip: true

    MouseArea { anchors.fill: parent } // taps on the card do not reach the layer

    Column {
        id: content
        width: parent.width

        Item { width: 1; height: 19 }

        Text {
            objectName: "alertTitle"
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            text: card.title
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
            text: card.message
            visible: text.length > 0
            font: AppFont.system(13)
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item { width: 1; height: 19 }

        Rectangle { width: parent.width; height: 1; color: "#FFC8C8CC" }

        Row {
            width: parent.width
            Repeater {
                model: card.buttons
                delegate: Rectangle {
                    objectName: card.buttonNames[index] || (index === 0 ? "alertButton" : "alertButton" + index)
                    width: card.width / card.buttons.length
                    height: 44
                    color: buttonTouch.pressed ? "#FFE0E0E0" : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.onPressAction: card.chosen(index)

                    Rectangle { visible: index > 0; width: 1; height: parent.height; color: "#FFC8C8CC" }

                    Text {
                        objectName: index === 0 ? "alertButtonLabel" : "alertButtonLabel" + index
                        anchors.centerIn: parent
                        text: modelData
                        font: AppFont.system(17, { weight: index === card.preferred ? 600 : 400 })
                        color: "#FF0066CC"
                    }

                    MouseArea {
                        id: buttonTouch
                        anchors.fill: parent
                        onClicked: card.chosen(index)
                    }
                }
            }
        }
    }
}
