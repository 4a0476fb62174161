import QtQuick
import Sumavel

// The keyboard's focus ring, drawn above everything in the window around the
// control that has the keyboard's focus (KeyboardNavigation decides where
// and when: only while the keyboard moves the focus). A dark band along the
// control inside a white one: against a light background the dark band
// stands out, against a dark one the white band, each at well over 3:1.
// Give it the window's content item as its parent.
//   FocusRing { navigation: keys; parent: root.Window.contentItem }
Item {
    id: ring

    property KeyboardNavigation navigation
    readonly property real band: 2

    objectName: "focusRing"
    z: 1000000
    visible: navigation !== null && navigation.ringShown
    // On whole pixels, so that each band is drawn crisp.
    x: navigation ? Math.floor(navigation.ringRect.x) - 2 * band : 0
    y: navigation ? Math.floor(navigation.ringRect.y) - 2 * band : 0
    width: navigation ? Math.ceil(navigation.ringRect.x + navigation.ringRect.width) - Math.floor(navigation.ringRect.x) + 4 * band : 0
    height: navigation ? Math.ceil(navigation.ringRect.y + navigation.ringRect.height) - Math.floor(navigation.ringRect.y) + 4 * band : 0

    Rectangle {
        anchors.fill: parent
        radius: navigation && navigation.ringRadius > 0 ? navigation.ringRadius + 2 * ring.band : 0
        color: "transparent"
        border.width: ring.band
        border.color: "white"
    }
    Rectangle {
        objectName: "focusRingBand"
        anchors.fill: parent
        anchors.margins: ring.band
        radius: navigation && navigation.ringRadius > 0 ? navigation.ringRadius + ring.band : 0
        color: "transparent"
        border.width: ring.band
        border.color: "#1B1B1B"
    }
}
