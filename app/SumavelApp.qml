import QtQuick
import Sumavel

// The root application. The whole screen tree is rebuilt whenever the key
// (language and theme colour) changes, and then starts on the home shell.
Item {
    id: root
    objectName: "sumavelApp"

    LayoutMirroring.enabled: AppRoot.isRTL
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Repeater {
        model: [AppRoot.rootKey]
        delegate: Item {
            objectName: "rootTree"
            width: root.width
            height: root.height

            Navigator {
                id: rootNavigator
                objectName: "rootNavigator"
                anchors.fill: parent
                rootPage: AppRoot.homePage
            }
            Item {
                id: sheetLayer
                objectName: "sheetLayer"
                anchors.fill: parent
            }
            Component.onCompleted: AppRoutes.attachRoot(rootNavigator, sheetLayer)
        }
    }
}
