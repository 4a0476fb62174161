import QtQuick
import Sumavel

// The box of the process-wide progress overlay (ProgressHud in C++): over
// the whole window, taking no input, so touches reach the screen below; in
// the middle a light grey box holding a spinner, or a close icon for an
// error, with the text under it when there is one.
Item {
    id: hud
    objectName: "hudOverlay"
    anchors.fill: parent
    enabled: false
    z: 99000

    property bool error: false
    property string text

    Rectangle {
        id: box
        objectName: "hudBox"
        anchors.centerIn: parent
        width: Math.max(100, column.implicitWidth + 32)
        height: Math.max(100, column.implicitHeight + 32)
        radius: 14
        color: Qt.rgba(0xF0 / 255, 0xF0 / 255, 0xF0 / 255, 0.95)

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 8

            Item {
                objectName: hud.error ? "hudErrorIcon" : "hudSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28

                // The close icon: two crossing strokes.
                Repeater {
                    model: hud.error ? 2 : 0
                    Rectangle {
                        required property int index
                        anchors.centerIn: parent
                        width: 3
                        height: 30
                        radius: 1.5
                        color: "black"
                        rotation: index === 0 ? 45 : -45
                    }
                }

                // The activity indicator: twelve fading spokes.
                Item {
                    id: spinner
                    visible: !hud.error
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
                objectName: "hudText"
                visible: hud.text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, hud.width - 120)
                text: hud.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: "black"
            }
        }
    }
}
