import QtQuick
import Sumavel

// A delivered notification over the whole application (desktops without a
// notification server). A click opens it; it goes by itself after a while.
Rectangle {
    id: banner
    objectName: "notificationBanner"
    visible: NotificationBannerState.shown
    anchors.top: parent ? parent.top : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.topMargin: 8
    width: parent ? Math.min(parent.width - 16, 420) : 320
    height: content.implicitHeight + 24
    radius: 14
    color: "#F2FFFFFF"
    border.color: "#22000000"
    z: 1000

    // The texts are made while a notification is shown: laid out, even
    // empty, they would load their fonts before the application's first
    // frame, which shows no banner.
    Loader {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        active: NotificationBannerState.shown
        sourceComponent: Column {
            spacing: 4
            Text {
                objectName: "notificationBannerTitle"
                width: parent.width
                text: NotificationBannerState.title
                font.bold: true
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Text {
                objectName: "notificationBannerBody"
                width: parent.width
                text: NotificationBannerState.body
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: NotificationBannerState.tap()
    }

    Timer {
        interval: 10000
        running: banner.visible
        onTriggered: NotificationBannerState.dismiss()
    }
}
