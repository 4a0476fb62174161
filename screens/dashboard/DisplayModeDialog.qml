import QtQuick
import Sumavel

// The choice between the card board ("1") and the Ramadan mode ("0"),
// drawn from the dashboard's state over the whole window (blurred beneath,
// fading in and out): a tap outside the card closes it without a choice;
// "Switch Mode" closes it and stores the selection.
OverlayDialog {
    id: dialog
    objectName: "displayModeDialog"
    required property DashboardState dashboard
    shown: dashboard.modeDialogShown
    onOutsideTapped: dashboard.closeModeDialog()

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 60; height: content.height + 40
        radius: 18
        color: "white"
        border.color: "#DDDDDD"
        MouseArea { anchors.fill: parent } // keeps taps on the card from closing the dialog
        Column {
            id: content
            x: 20; y: 20; width: parent.width - 40
            spacing: 14
            Text { text: L10n.tr("Choose Display Mode"); font: AppFont.bold(18) }
            Repeater {
                model: dialog.dashboard.modeChoices
                delegate: Row {
                    objectName: "modeRow" + modelData.value
                    spacing: 10
                    AppImage {
                        width: 22; height: 22
                        name: dialog.dashboard.modeIcons[index]
                        color: Prefs.themeInk
                    }
                    Text { text: modelData.label; font: AppFont.regular(16) }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.onPressAction: dialog.dashboard.selectMode(modelData.value)
                    TapHandler { onTapped: dialog.dashboard.selectMode(modelData.value) }
                }
            }
            Rectangle {
                objectName: "switchModeButton"
                width: parent.width; height: 46
                radius: 12
                color: Prefs.themeInk
                Text { anchors.centerIn: parent; text: L10n.tr("Switch Mode"); color: "white"; font: AppFont.semiBold(16) }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Switch Mode")
                Accessible.onPressAction: dialog.dashboard.confirmModeDialog()
                TapHandler { onTapped: dialog.dashboard.confirmModeDialog() }
            }
        }
    }
}
