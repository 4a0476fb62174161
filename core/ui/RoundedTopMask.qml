import QtQuick
import Qt5Compat.GraphicalEffects

// The effect of RoundedClip's layer: its content shown through a rectangle
// rounded at the top corners only (the lower corners cut off below the box).
// Made by the layer beside the layered item, so its parent is the
// RoundedClip, whose topRadius it follows. A shader effect, made only where
// the scene graph runs shaders: under the software scene graph neither this
// file nor the effects' module is loaded.
OpacityMask {
    id: mask

    readonly property real topRadius: parent ? parent.topRadius : 0

    maskSource: shape

    Item {
        id: shape
        visible: false
        width: mask.width
        height: mask.height
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + mask.topRadius
            radius: mask.topRadius
            color: "black"
        }
    }
}
