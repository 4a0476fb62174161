import QtQuick

// An interface group's background image sequence, played as its FrameGroup
// says, and only while `shown` (its page is the one on the screen).
Item {
    id: root
    required property QtObject group
    property int frame: 0
    property bool shown: true
    readonly property bool playing: root.shown && root.group.animating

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

    // A new sequence starts from its first frame; a page coming back on screen
    // starts its sequence again.
    function replay() { root.playing ? player.restart() : player.stop() }
    Connections {
        target: root.group
        function onChanged() { root.replay() }
    }
    onPlayingChanged: replay()
    Component.onCompleted: replay()
}
