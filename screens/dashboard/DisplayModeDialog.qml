import QtQuick
import Sumavel

// The choice between the card board ("1") and the Ramadan mode ("0").
// A tap outside the card closes it without a choice; "Switch Mode" closes
// it and hands the selection to chosen().
Item {
    id: dialog
    objectName: "displayModeDialog"
    visible: false
    z: 20
    property string selection
    signal chosen(string value)

    function openWith(current) {
        selection = current
        visible = true
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(1, 1, 1, 0.3)
        TapHandler { onTapped: dialog.visible = false }
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 60; height: content.height + 40
        radius: 18
        color: "white"
        border.color: "#DDDDDD"
        TapHandler {} // keeps taps on the card from closing the dialog
        Column {
            id: content
            x: 20; y: 20; width: parent.width - 40
            spacing: 14
            Text { text: L10n.tr("Choose Display Mode"); font: AppFont.bold(18) }
            Repeater {
                model: [{ value: "1", label: "Default Mode" }, { value: "0", label: "Ramadan Mode" }]
                delegate: Row {
                    objectName: "modeRow" + modelData.value
                    spacing: 10
                    AppImage {
                        width: 22; height: 22
                        name: dialog.selection === modelData.value ? "selected_icon" : "unselected_icon"
                        color: Prefs.themeColor
                    }
                    Text { text: L10n.tr(modelData.label); font: AppFont.regular(16) }
                    TapHandler { onTapped: dialog.selection = modelData.value }
                }
            }
            Rectangle {
                objectName: "switchModeButton"
                width: parent.width; height: 46
                radius: 12
                color: Prefs.themeColor
                Text { anchors.centerIn: parent; text: L10n.tr("Switch Mode"); color: "white"; font: AppFont.semiBold(16) }
                TapHandler {
                    onTapped: {
                        dialog.visible = false
                        dialog.chosen(dialog.selection)
                    }
                }
            }
        }
    }
}
