import QtQuick

// An interface group's background image sequence, played as its FrameGroup says.
Item {
    id: root
    required property QtObject group
    property int frame: 0

    clip: true
    implicitHeight: root.group.height >= 0 ? root.group.height : 0

    Image {
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: root.group.imageName !== ""
        source: visible ? "qrc:/wrist/frames/" + root.group.imageName + root.frame + ".png" : ""
    }

    NumberAnimation {
        id: player
        target: root
        property: "frame"
        from: 0
        to: Math.max(0, root.group.frames - 1)
        duration: root.group.durationMs
        loops: root.group.repeats ? Animation.Infinite : 1
    }

    Connections {
        target: root.group
        function onChanged() { root.group.animating ? player.restart() : player.stop() }
    }
    Component.onCompleted: if (root.group.animating) player.restart()
}
