import QtQuick
import Sumavel

// A dialog layer over the whole window: it moves itself onto the root
// overlay (Navigator.overlay), so it covers the tab bar too, blurs what lies
// beneath, and fades in and out in 200 ms. A tap outside the content runs
// outsideTapped (nothing else happens: the page beneath takes no taps).
//   OverlayDialog { shown: state.dialogShown; onOutsideTapped: state.closeDialog(); Rectangle { ... } }
// Alerts and dialogs all use this one layer, so they share one look.
// Under the software scene graph (headless runs) the blur is left out and
// only the veil is drawn.
Item {
    id: layer

    property bool shown: false
    property color veil: Qt.rgba(1, 1, 1, 0.3)
    // Off for a layer that is made on the overlay already (Sheets' alerts).
    property bool moveToRootOverlay: true
    // 0 hidden .. 1 shown; follows `shown` over 200 ms.
    property real progress: shown ? 1 : 0
    Behavior on progress { NumberAnimation { duration: 200 } }
    readonly property bool blurred: GraphicsInfo.api !== GraphicsInfo.Software
    default property alias content: box.data
    signal outsideTapped()

    // The keyboard's Back does what a tap outside does.
    function keyBack() { if (shown) outsideTapped() }

    anchors.fill: parent
    z: 20
    opacity: progress
    visible: shown || progress > 0

    Component.onCompleted: if (moveToRootOverlay && Navigator.overlay) layer.parent = Navigator.overlay

    Loader {
        anchors.fill: parent
        active: layer.blurred
        source: "BlurredBackdrop.qml"
    }
    Rectangle {
        anchors.fill: parent
        color: layer.veil
    }
    // A tap outside closes most dialogs: named as closing for screen readers.
    MouseArea {
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr("Close")
        Accessible.onPressAction: layer.outsideTapped()
        onClicked: layer.outsideTapped()
    }
    Item {
        id: box
        anchors.fill: parent
    }
}
