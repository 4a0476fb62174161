import QtQuick
import Qt5Compat.GraphicalEffects

// Clips its content to its box with rounded top corners (the bottom corners
// stay square). The rounding needs a shader effect; under the software
// scene-graph backend (headless runs) the corners stay square and the content
// is still clipped to the box.
Item {
    id: root

    property real topRadius: 0
    property bool clipContent: true
    default property alias content: container.data

    readonly property bool rounded: topRadius > 0 && clipContent
                                    && GraphicsInfo.api !== GraphicsInfo.Software

    clip: clipContent

    Item {
        id: container
        anchors.fill: parent
        layer.enabled: root.rounded
        layer.effect: OpacityMask { maskSource: maskShape }
    }

    // The mask: a rectangle rounded at every corner, its lower corners cut
    // off below the box, so only the top corners are round.
    Item {
        id: maskShape
        visible: false
        width: root.width
        height: root.height
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + root.topRadius
            radius: root.topRadius
            color: "black"
        }
    }
}
