import QtQuick
import Sumavel

// The launch screen: the logo on white, then the home shell.
Item {
    id: splash
    objectName: "splashScreen"

    Image {
        id: logo
        objectName: "splashLogo"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -40
        width: 160
        height: 160
        source: "image://splash/logo"
        sourceSize: Qt.size(480, 480)
    }

    Text {
        objectName: "splashTitle"
        anchors.top: logo.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Sumavel"
        font.pixelSize: 30
        font.weight: Font.DemiBold
        color: Prefs.themeColor
    }

    Timer {
        interval: 2500
        running: true
        onTriggered: AppRoot.homeShown = true
    }
}
