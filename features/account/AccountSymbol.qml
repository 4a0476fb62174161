import QtQuick

// The system symbols the account screens draw themselves:
//   "person"   a person in a filled circle
//   "envelope" a filled circle holding an envelope
//   "xmark"    a filled circle holding a cross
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
    readonly property color ink: circled ? "white" : color
    readonly property real stroke: size * (circled ? 0.07 : 0.11)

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
            color: "#FFF2F2F7"
        }
        Rectangle {
            visible: symbol.name === "person"
            width: parent.width * 0.7; height: parent.height * 0.5; radius: width / 2
            x: (parent.width - width) / 2; y: parent.height * 0.64
            color: "#FFF2F2F7"
        }
    }

    // The envelope: its outline and the flap's two strokes.
    Rectangle {
        visible: symbol.name === "envelope"
        x: symbol.size * 0.26; y: symbol.size * 0.33
        width: symbol.size * 0.48; height: symbol.size * 0.34
        color: "transparent"
        border.color: "white"
        border.width: Math.max(1, symbol.size * 0.045)
        radius: symbol.size * 0.03
    }
    Repeater {
        model: symbol.name === "envelope" ? 2 : 0
        Rectangle {
            required property int index
            width: symbol.size * 0.29; height: Math.max(1, symbol.size * 0.045)
            x: symbol.size * (index === 0 ? 0.255 : 0.455); y: symbol.size * 0.43
            color: "white"
            rotation: index === 0 ? 36 : -36
            antialiasing: true
        }
    }

    // The cross, alone or in its circle.
    Repeater {
        model: symbol.name === "xmark" || symbol.name === "cross" ? 2 : 0
        Rectangle {
            required property int index
            anchors.centerIn: parent
            width: symbol.stroke
            height: symbol.size * (symbol.name === "xmark" ? 0.46 : 0.95)
            radius: width / 2
            color: symbol.ink
            rotation: index === 0 ? 45 : -45
            antialiasing: true
        }
    }

    // The check mark: a short and a long stroke.
    Rectangle {
        visible: symbol.name === "check"
        width: symbol.stroke; height: symbol.size * 0.42; radius: width / 2
        x: symbol.size * 0.24; y: symbol.size * 0.4
        color: symbol.ink
        rotation: -45
        antialiasing: true
    }
    Rectangle {
        visible: symbol.name === "check"
        width: symbol.stroke; height: symbol.size * 0.8; radius: width / 2
        x: symbol.size * 0.56; y: symbol.size * 0.1
        color: symbol.ink
        rotation: 38
        antialiasing: true
    }
}
