import QtQuick
import QtQuick.Shapes

// The system symbols the account screens draw themselves:
//   "person"   a person in a filled circle
//   "envelope" a filled circle holding an envelope
//   "xmark"    a filled grey circle holding a cross
//   "check"    a check mark
//   "cross"    a cross
// in `color`, `size` points square.
Item {
    id: symbol
    property string name
    property color color: "black"
    property real size: 24
    width: size
    height: size

    readonly property bool circled: name === "person" || name === "envelope" || name === "xmark"
    readonly property color inner: name === "xmark" ? "white" : (name === "person" ? "#FFF2F2F7" : "white")

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: symbol.circled
        color: symbol.color
        clip: true

        // Head and shoulders, cut by the circle.
        Rectangle {
            visible: symbol.name === "person"
            width: parent.width * 0.36; height: width; radius: width / 2
            x: (parent.width - width) / 2; y: parent.height * 0.2
            color: symbol.inner
        }
        Rectangle {
            visible: symbol.name === "person"
            width: parent.width * 0.7; height: parent.height * 0.5; radius: width / 2
            x: (parent.width - width) / 2; y: parent.height * 0.64
            color: symbol.inner
        }
    }

    Shape {
        anchors.fill: parent
        visible: symbol.name === "envelope"
        ShapePath {
            strokeColor: "white"; strokeWidth: symbol.size * 0.05; fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            startX: symbol.size * 0.27; startY: symbol.size * 0.34
            PathLine { x: symbol.size * 0.73; y: symbol.size * 0.34 }
            PathLine { x: symbol.size * 0.73; y: symbol.size * 0.66 }
            PathLine { x: symbol.size * 0.27; y: symbol.size * 0.66 }
            PathLine { x: symbol.size * 0.27; y: symbol.size * 0.34 }
            PathLine { x: symbol.size * 0.5; y: symbol.size * 0.52 }
            PathLine { x: symbol.size * 0.73; y: symbol.size * 0.34 }
        }
    }

    Shape {
        id: strokes
        anchors.fill: parent
        visible: symbol.name === "xmark" || symbol.name === "cross" || symbol.name === "check"
        readonly property real inset: symbol.name === "xmark" ? 0.33 : 0.12
        readonly property color ink: symbol.name === "xmark" ? "white" : symbol.color
        ShapePath {
            strokeColor: strokes.ink; strokeWidth: symbol.size * (symbol.name === "xmark" ? 0.09 : 0.11)
            fillColor: "transparent"; capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
            startX: symbol.name === "check" ? symbol.size * 0.12 : symbol.size * strokes.inset
            startY: symbol.name === "check" ? symbol.size * 0.54 : symbol.size * strokes.inset
            PathLine {
                x: symbol.name === "check" ? symbol.size * 0.4 : symbol.size * (1 - strokes.inset)
                y: symbol.name === "check" ? symbol.size * 0.8 : symbol.size * (1 - strokes.inset)
            }
            PathLine {
                x: symbol.name === "check" ? symbol.size * 0.88 : symbol.size * (1 - strokes.inset)
                y: symbol.name === "check" ? symbol.size * 0.2 : symbol.size * (1 - strokes.inset)
            }
        }
        ShapePath {
            strokeColor: symbol.name === "check" ? "transparent" : strokes.ink
            strokeWidth: symbol.size * (symbol.name === "xmark" ? 0.09 : 0.11)
            fillColor: "transparent"; capStyle: ShapePath.RoundCap
            startX: symbol.size * (1 - strokes.inset); startY: symbol.size * strokes.inset
            PathLine { x: symbol.size * strokes.inset; y: symbol.size * (1 - strokes.inset) }
        }
    }
}
