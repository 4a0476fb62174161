import QtQuick
import Sumavel

// The root application. The whole screen tree is rebuilt whenever the key
// (language and theme colour) changes, and then starts on the home shell.
Item {
    id: root
    objectName: "sumavelApp"

    // Right-to-left languages mirror the whole layout.
    readonly property bool mirrored: AppRoot.isRTL
    LayoutMirroring.enabled: mirrored
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Repeater {
        model: [AppRoot.rootKey]
        delegate: Loader {
            objectName: "rootPage"
            width: root.width
            height: root.height
            source: "../screens/" + AppRoot.homePage + ".qml"
        }
    }
}
