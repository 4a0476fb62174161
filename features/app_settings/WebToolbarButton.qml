import QtQuick
import QtQuick.Shapes
import Sumavel

// A button of the web page's toolbar: a 24-point white glyph ("back",
// "forward", "reload", "share") with 12 points on each side and a touch area
// of at least 44 x 44; an inactive button is white at 35 % and takes no taps.
Item {
    id: button

    property string glyph
    property bool active: true
    signal tapped()
    // What the button does, for screen readers.
    property string label

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.tapped()

    implicitWidth: 48
    implicitHeight: 44
    opacity: active ? 1 : 0.35

    Shape {
        id: shape
        objectName: button.objectName + "_glyph"
        anchors.centerIn: parent
        width: 24
        height: 24
        // Back and forward point the reading way.
        transform: Scale { origin.x: 12; xScale: L10n.isRTL ? -1 : 1 }
        ShapePath {
            // Filled arrow pointing back.
            fillColor: button.glyph === "back" ? "white" : "transparent"
            strokeColor: "transparent"
            startX: 16; startY: 3
            PathLine { x: 5; y: 12 }
            PathLine { x: 16; y: 21 }
            PathLine { x: 16; y: 3 }
        }
        ShapePath {
            fillColor: button.glyph === "forward" ? "white" : "transparent"
            strokeColor: "transparent"
            startX: 8; startY: 3
            PathLine { x: 19; y: 12 }
            PathLine { x: 8; y: 21 }
            PathLine { x: 8; y: 3 }
        }
        ShapePath {
            // Circular arrow.
            fillColor: "transparent"
            strokeColor: button.glyph === "reload" ? "white" : "transparent"
            strokeWidth: 2.2
            capStyle: ShapePath.RoundCap
            startX: 19.5; startY: 12
            PathArc { x: 12; y: 4.5; radiusX: 7.5; radiusY: 7.5; useLargeArc: true }
        }
        ShapePath {
            fillColor: button.glyph === "reload" ? "white" : "transparent"
            strokeColor: "transparent"
            startX: 11; startY: 1
            PathLine { x: 16; y: 4.5 }
            PathLine { x: 11; y: 8 }
            PathLine { x: 11; y: 1 }
        }
        ShapePath {
            // Box with an arrow leaving it upwards.
            fillColor: "transparent"
            strokeColor: button.glyph === "share" ? "white" : "transparent"
            strokeWidth: 2
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            startX: 8; startY: 9
            PathLine { x: 5; y: 9 }
            PathLine { x: 5; y: 22 }
            PathLine { x: 19; y: 22 }
            PathLine { x: 19; y: 9 }
            PathLine { x: 16; y: 9 }
            PathMove { x: 12; y: 15 }
            PathLine { x: 12; y: 2 }
            PathMove { x: 8; y: 6 }
            PathLine { x: 12; y: 2 }
            PathLine { x: 16; y: 6 }
        }
    }
    MouseArea {
        objectName: button.objectName + "_touch"
        anchors.fill: parent
        enabled: button.active
        onClicked: button.tapped()
    }
}
