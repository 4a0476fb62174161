import QtQuick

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
        // Made with the clip as its parent, which keeps it as long as the layer.
        layer.effect: root.rounded ? Qt.createComponent("RoundedTopMask.qml", Component.PreferSynchronous, root) : null
    }
}
