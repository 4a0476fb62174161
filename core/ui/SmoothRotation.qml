import QtQuick
import Sumavel

// Turns its content to `angle` (radians, clockwise) along the shorter way
// round the circle, over 200 ms with an ease-out curve from wherever it is;
// the first drawing shows the angle at once. As large as its content.
// Hidden (or covered by another page) it stops turning and draws nothing new;
// back on screen it turns to the latest angle. Moves under half a degree are
// not drawn.
//   SmoothRotation { angle: heading; AppImage { name: "neddle" } }
Item {
    id: smooth
    objectName: "smoothRotation"

    property real angle: 0
    // False while the page holding it is off screen though still visible
    // (a swiped-away page, for instance).
    property bool live: true
    default property alias content: holder.data
    readonly property alias target: turner.target
    // The angle drawn now, in degrees.
    readonly property alias shownDegrees: holder.rotation

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    SmoothRotationState {
        id: turner
        angle: smooth.angle
        active: smooth.visible && smooth.live
    }

    Item {
        id: holder
        width: smooth.width
        height: smooth.height
        transformOrigin: Item.Center
        rotation: turner.target * 180 / Math.PI
        Behavior on rotation {
            id: turning
            enabled: false
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }
    }

    Component.onCompleted: turning.enabled = true
}
