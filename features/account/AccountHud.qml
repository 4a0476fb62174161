import QtQuick
import Sumavel

// The box of the account screens' overlay (Hud in C++): the window dimmed
// and blocked, a white box with a spinner, or a check mark or cross with
// the text under it.
Item {
    id: hud
    objectName: "accountHud"
    anchors.fill: parent
    z: 99500

    property string text
    property string icon

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent; hoverEnabled: true; preventStealing: true }
    }

    Rectangle {
        objectName: "accountHudBox"
        anchors.centerIn: parent
        width: Math.min(260, Math.max(100, column.implicitWidth + 40))
        height: Math.max(100, column.implicitHeight + 40)
        radius: 14
        color: "white"

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8
            width: Math.min(220, Math.max(60, label.implicitWidth))

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28; height: 28
                AccountSymbol {
                    objectName: hud.icon === "check" ? "accountHudCheck" : "accountHudCross"
                    anchors.centerIn: parent
                    visible: hud.icon !== ""
                    name: hud.icon
                    size: 28
                    color: "black"
                }
                Item {
                    id: spinner
                    objectName: "accountHudSpinner"
                    visible: hud.icon === ""
                    anchors.fill: parent
                    Repeater {
                        model: 12
                        Rectangle {
                            required property int index
                            x: spinner.width / 2 - width / 2
                            width: 2.5; height: 8; radius: 1.25
                            color: "black"
                            opacity: 0.2 + 0.8 * ((12 - index) % 12) / 12
                            transform: Rotation { origin.x: 1.25; origin.y: spinner.height / 2; angle: index * 30 }
                        }
                    }
                    RotationAnimator on rotation {
                        from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: spinner.visible
                    }
                }
            }

            Text {
                id: label
                objectName: "accountHudText"
                visible: hud.text.length > 0
                width: parent.width
                text: hud.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font: AppFont.system(16)
                color: "black"
            }
        }
    }
}
