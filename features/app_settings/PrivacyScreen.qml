import QtQuick
import Sumavel

// The privacy policy: a fixed heading with a close button above the page,
// the progress overlay until the first page has loaded or failed.
Rectangle {
    id: page
    objectName: "privacyScreen"
    color: AppColors.named("ColorBackground")

    PrivacyScreenState { id: privacy }

    Item {
        id: heading
        objectName: "privacyHeading"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Navigator.topInsetConsumed(page) ? 0 : ScreenInsets.top
        height: 50
        Text {
            objectName: "privacyTitle"
            anchors.centerIn: parent
            width: 155
            height: 30
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Privacy Policy"
            font: AppFont.system(20)
            color: "#FF404040"
        }
        Item {
            objectName: "privacyClose"
            anchors.right: parent.right
            anchors.rightMargin: 15
            y: 9
            width: 32
            height: 32
            AppImage {
                anchors.centerIn: parent
                width: 20
                height: 20
                name: "cross"
                color: Sheets.tintIfTemplate()
            }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Close")
            Accessible.onPressAction: Navigator.closeScreen(page)
            MouseArea { anchors.fill: parent; onClicked: Navigator.closeScreen(page) }
        }
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom
        Rectangle { anchors.fill: parent; color: "#FF333333" }
        AppWebView {
            objectName: "privacyWebView"
            anchors.fill: parent
            javaScriptEnabled: true
            retryOnFailure: true
            url: privacy.pageUrl
            onPageFinished: privacy.hideHud()
            onResourceFailed: privacy.hideHud()
        }
        ProgressHud {
            objectName: "privacyHud"
            anchors.fill: parent
            visible: privacy.loading
        }
    }
}
