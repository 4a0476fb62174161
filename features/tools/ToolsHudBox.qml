import QtQuick
import Sumavel

// The box of the tools' overlay (ToolsHud in C++), over the whole window:
// a light box in the middle with a spinner, or an information icon when
// `info`, above the text. The information box lets every touch pass; the
// progress box takes the touches that land on it.
Item {
    id: hud
    objectName: "toolsHud"
    anchors.fill: parent
    z: 99000

    property bool info: false
    property string text

    SoftShadow {
        anchors.fill: box
        cornerRadius: 14
        blurRadius: 10
        color: "#33000000"
    }

    Rectangle {
        id: box
        objectName: "toolsHudBox"
        anchors.centerIn: parent
        width: Math.max(100, column.implicitWidth + 32)
        height: Math.max(100, column.implicitHeight + 32)
        radius: 14
        color: "#FFF7F7F7"

        MouseArea {
            anchors.fill: parent
            enabled: !hud.info // the progress box keeps taps off what lies below it
        }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8

            Item {
                objectName: hud.info ? "toolsHudInfoIcon" : "toolsHudSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28

                // The information icon: a ring with an "i".
                Rectangle {
                    visible: hud.info
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: "black"
                    Text {
                        anchors.centerIn: parent
                        text: "i"
                        font: AppFont.system(17, { weight: 700 })
                        color: "black"
                    }
                }

                // The activity indicator: twelve fading spokes, radius 14.
                Item {
                    id: spinner
                    visible: !hud.info
                    anchors.fill: parent
                    Repeater {
                        model: 12
                        Rectangle {
                            required property int index
                            x: spinner.width / 2 - width / 2
                            y: 0
                            width: 2.5
                            height: 8
                            radius: 1.25
                            color: "black"
                            opacity: 0.2 + 0.8 * ((12 - index) % 12) / 12
                            transform: Rotation {
                                origin.x: 1.25
                                origin.y: spinner.height / 2
                                angle: index * 30
                            }
                        }
                    }
                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 1000
                        loops: Animation.Infinite
                        running: spinner.visible
                    }
                }
            }

            Text {
                objectName: "toolsHudText"
                visible: hud.text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, hud.width - 120)
                text: hud.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font: AppFont.system(15)
                color: "black"
            }
        }
    }
}
