import QtQuick
import Sumavel

// One banner cell of the Ramadan mode: optional picture, bold title with
// a share button, and the text.
Rectangle {
    id: cell
    property string title
    property string text
    property string image
    signal tap()
    signal share()

    readonly property color theme: Prefs.themeInk
    x: 16
    width: parent ? parent.width - 32 : 0
    height: column.height + 24
    radius: 16
    color: Qt.rgba(theme.r, theme.g, theme.b, 0.05)
    Accessible.role: Accessible.Button
    Accessible.name: cell.title
    Accessible.onPressAction: cell.tap()
    TapHandler { onTapped: cell.tap() }

    Column {
        id: column
        x: 12; y: 12; width: cell.width - 24
        spacing: 10
        AppImage {
            visible: cell.image !== ""
            width: parent.width
            height: visible ? width * 186 / 307 : 0
            fit: TintedImage.Cover
            name: cell.image
        }
        Item {
            width: parent.width; height: 26
            Text { anchors.left: parent.left; anchors.verticalCenter: parent.verticalCenter; text: cell.title; font: AppFont.bold(17) }
            AppImage {
                objectName: "shareButton"
                anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                width: 22; height: 22; name: "icon_share"; color: cell.theme
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Share")
                Accessible.onPressAction: cell.share()
                TapHandler { onTapped: cell.share() }
            }
        }
        Text { width: parent.width; text: cell.text; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignLeft; font: AppFont.regular(14); color: "#3D3D3D" }
    }
}
