import QtQuick
import Sumavel

// The assistant's HUD (QuranAIHud in C++): a white box in the middle of
// the window with a spinner, or a close icon for an error, above the text.
// Every touch passes through to the screen below.
Item {
    id: hud
    objectName: "quranAIHud"
    anchors.fill: parent
    z: 99000

    property bool error: false
    property string text

    SoftShadow {
        anchors.fill: box
        cornerRadius: 14
        blurRadius: 10
        color: "#33000000"
    }

    Rectangle {
        id: box
        objectName: "quranAIHudBox"
        anchors.centerIn: parent
        width: Math.min(260, Math.max(100, column.implicitWidth + 32))
        height: Math.max(100, column.implicitHeight + 32)
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.95)

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28

                // The close icon: a cross of two bars.
                Item {
                    objectName: "quranAIHudErrorIcon"
                    visible: hud.error
                    anchors.fill: parent
                    Repeater {
                        model: [45, -45]
                        Rectangle {
                            required property var modelData
                            anchors.centerIn: parent
                            width: 30
                            height: 3
                            radius: 1.5
                            color: "black"
                            rotation: modelData
                        }
                    }
                }

                QuranAIActivityIndicator {
                    objectName: "quranAIHudSpinner"
                    visible: !hud.error
                    anchors.centerIn: parent
                    radius: 14
                    color: "black"
                }
            }

            Text {
                objectName: "quranAIHudText"
                visible: hud.text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 260 - 32)
                text: hud.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font: AppFont.system(15)
                color: "black"
            }
        }
    }
}
