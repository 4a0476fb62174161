import QtQuick
import Sumavel

// The home shell: four tabs along the bottom.
Item {
    id: shell
    objectName: "homeShell"

    Component.onCompleted: AppRoot.homeShown = true

    Text {
        objectName: "homeTitle"
        anchors.centerIn: parent
        text: L10n.tr("Sumavel")
        font.pixelSize: 24
        color: Prefs.themeColor
    }

    Row {
        objectName: "tabBar"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 28
        Repeater {
            model: ["Home", "More", "Quran", "Settings"]
            Text {
                text: L10n.tr(modelData)
                font.pixelSize: 14
                color: index === 0 ? Prefs.themeColor : "#8E8E93"
            }
        }
    }
}
