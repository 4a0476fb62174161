import QtQuick
import Sumavel

// What a screen shows in place of what it could not get (no network, a page
// that did not load, a service this build has not set up): the reason and a
// "Try Again" button. It takes every touch over the area it covers.
//   RetryPanel { message: L10n.tr("No Internet Connection"); onRetry: state.retry() }
Rectangle {
    id: panel
    objectName: "retryPanel"

    property string message
    signal retry()

    color: AppColors.background

    MouseArea { anchors.fill: parent }

    Column {
        anchors.centerIn: parent
        width: parent.width - 60
        spacing: 20

        Text {
            objectName: "retryMessage"
            width: parent.width
            text: panel.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: AppFont.medium(17)
            color: "black"
        }
        Rectangle {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, Math.max(160, label.implicitWidth + 40))
            height: 44
            radius: 22
            color: Prefs.themeColor

            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 20)
                text: L10n.tr("Try Again")
                elide: Text.ElideRight
                font: AppFont.bold(16)
                color: "white"
            }
            Accessible.role: Accessible.Button
            Accessible.name: label.text
            Accessible.onPressAction: panel.retry()
            MouseArea { anchors.fill: parent; onClicked: panel.retry() }
        }
    }
}
