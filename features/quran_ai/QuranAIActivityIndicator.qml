import QtQuick

// The assistant's activity indicator: twelve fading spokes turning once a
// second, radius 18 unless given.
Item {
    id: indicator
    objectName: "quranAIActivityIndicator"
    property real radius: 18
    property color color: "#FF6C6C70"
    implicitWidth: radius * 2
    implicitHeight: radius * 2

    Repeater {
        model: 12
        Rectangle {
            required property int index
            x: indicator.width / 2 - width / 2
            y: 0
            width: indicator.radius * 0.18
            height: indicator.radius * 0.55
            radius: width / 2
            color: indicator.color
            opacity: 0.2 + 0.8 * ((12 - index) % 12) / 12
            transform: Rotation {
                origin.x: indicator.radius * 0.09
                origin.y: indicator.height / 2
                angle: index * 30
            }
        }
    }
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: indicator.visible
    }
}
