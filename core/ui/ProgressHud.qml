import QtQuick
import QtQuick.Controls
import Sumavel

// The plain progress overlay drawn over a page while it loads: centred in
// the space it is given, a white 100 x 100 box with corner radius 14 and a
// soft shadow, holding a black spinning activity indicator of radius 16.
Item {
    id: hud
    objectName: "progressHud"

    SoftShadow {
        anchors.fill: box
        cornerRadius: 14
        blurRadius: 10
        color: Qt.rgba(0, 0, 0, 0.2)
    }

    Rectangle {
        id: box
        objectName: "progressHudBox"
        anchors.centerIn: parent
        width: 100
        height: 100
        radius: 14
        color: "white"

        Item {
            id: spinner
            objectName: "progressHudIndicator"
            anchors.centerIn: parent
            width: 32
            height: 32

            // Twelve fading spokes, turning one step every 1/12 s.
            Repeater {
                model: 12
                Rectangle {
                    required property int index
                    x: spinner.width / 2 - width / 2
                    y: 0
                    width: 3
                    height: 9
                    radius: 1.5
                    color: "black"
                    opacity: 0.2 + 0.8 * ((12 - index) % 12) / 12
                    transform: Rotation {
                        origin.x: 1.5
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
                running: hud.visible
            }
        }
    }
}
