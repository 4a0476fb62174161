import QtQuick
import Sumavel

// A pill-shaped selector of a few text segments; the coloured selector slides
// under the labels, follows a horizontal drag and settles on tap or release.
//   FluidSegmentedControl {
//       labels: [L10n.tr("Books"), L10n.tr("Guides")]
//       selectedColor: Prefs.themeColor
//       initialIndex: 0
//       onChanged: (index) => ...   // after the 300 ms move, when the index changed
//   }
// It takes the full width given to it and is 40 points high.
Item {
    id: control
    objectName: "fluidSegmentedControl"

    property var labels: []
    property color selectedColor: Prefs.themeInk
    property int initialIndex: 0
    readonly property alias selection: selection

    signal changed(int index)

    implicitWidth: parent ? parent.width : 0
    implicitHeight: 40

    // For screen readers: a tab list named by its selected segment.
    Accessible.role: Accessible.PageTabList
    Accessible.name: labels[selection.settled] !== undefined ? labels[selection.settled] : ""
    Accessible.description: labels.join(", ")

    FluidSegmentedState {
        id: selection
        count: Math.max(1, control.labels.length)
        segmentWidth: control.width / count
        initialIndex: control.initialIndex
        onChanged: (index) => control.changed(index)
    }

    SoftShadow {
        anchors.fill: parent
        cornerRadius: 20
        blurRadius: 15
        offsetY: 2
        color: "#33555555"
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "white"
    }

    FluidSegmentPainter {
        objectName: "segmentPainter"
        anchors.fill: parent
        labels: control.labels
        position: selection.position
        selectedColor: control.selectedColor
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        property real lastX: 0
        property real pressX: 0
        property bool dragging: false
        preventStealing: dragging

        onPressed: (mouse) => { pressX = mouse.x; lastX = mouse.x; dragging = false }
        onPositionChanged: (mouse) => {
            if (!dragging && Math.abs(mouse.x - pressX) >= Qt.styleHints.startDragDistance) {
                dragging = true
                lastX = pressX
            }
            if (dragging) {
                selection.dragBy(mouse.x - lastX)
                lastX = mouse.x
            }
        }
        onReleased: (mouse) => dragging ? selection.dragEnd() : selection.tapAt(mouse.x)
        onCanceled: if (dragging) selection.dragEnd()
    }
}
