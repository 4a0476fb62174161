import QtQuick
import Sumavel

// The update page: picture, title and description, "Update Now" in the
// theme colour and, unless the update is forced, "Not Now". A forced page
// cannot be left.
Rectangle {
    id: page
    objectName: "appUpdateScreen"
    color: "white"

    // Back navigation (Escape, the pull from the bar) asks the page first.
    readonly property bool canLeave: !update.force

    AppUpdateState {
        id: update
        screen: page
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        AppImage {
            objectName: "appUpdateImage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            name: "app_update"
        }
        Text {
            objectName: "appUpdateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: L10n.tr("app_update_title")
            font: AppFont.system(24, { weight: 700 })
            color: "black"
        }
        Text {
            objectName: "appUpdateDescription"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: L10n.tr(update.force ? "app_update_descriptions_force" : "app_update_descriptions_optional")
            font: AppFont.system(16)
            color: "#FF6D6D72"
        }
        Item { width: 1; height: 8 }
        Rectangle {
            objectName: "appUpdateNow"
            width: parent.width
            height: 50
            radius: 12
            color: Prefs.themeInk
            Text {
                anchors.centerIn: parent
                text: L10n.tr("btn_update_now")
                font: AppFont.system(17, { weight: 600 })
                color: "white"
            }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("btn_update_now")
            Accessible.onPressAction: update.updateNow()
            MouseArea { anchors.fill: parent; onClicked: update.updateNow() }
        }
        Item {
            objectName: "appUpdateNotNow"
            visible: !update.force
            width: parent.width
            height: 44
            Text {
                anchors.centerIn: parent
                text: L10n.tr("btn_not_now")
                font: AppFont.system(16)
                color: "#FF6D6D72"
            }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("btn_not_now")
            Accessible.onPressAction: update.notNow()
            MouseArea { anchors.fill: parent; onClicked: update.notNow() }
        }
    }

    Component.onCompleted: update.open()
}
