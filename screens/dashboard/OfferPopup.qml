import QtQuick
import Sumavel

// The announcement card over the dashboard: title, subtitle and description
// in the theme colour, a button, and the close image at its top corner.
// Only the card takes touches; the dashboard around it stays usable.
Item {
    id: offer
    objectName: "offerPopup"

    property string title
    property string subtitle
    property string description
    property string buttonText
    property color theme: Prefs.themeInk
    signal button()
    signal close()

    Rectangle {
        id: card
        objectName: "offerCard"
        anchors.centerIn: parent
        width: Math.min(offer.width - 48, 360)
        height: column.height + 48
        radius: 16
        color: "white"
        border.width: 1
        border.color: "#FFD1D1D6"
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 20
            y: 28
            width: card.width - 40
            spacing: 10
            Text {
                objectName: "offerTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: offer.title
                font: AppFont.system(20, { weight: 700 })
                color: offer.theme
            }
            Text {
                objectName: "offerSubtitle"
                width: parent.width
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: offer.subtitle
                font: AppFont.system(16, { weight: 600 })
                color: offer.theme
            }
            Text {
                objectName: "offerDescription"
                width: parent.width
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: offer.description
                font: AppFont.system(15)
                color: offer.theme
            }
            Item { width: 1; height: 6 }
            Rectangle {
                objectName: "offerButton"
                width: parent.width
                height: 46
                radius: 10
                color: offer.theme
                Text {
                    anchors.centerIn: parent
                    text: offer.buttonText
                    font: AppFont.system(17, { weight: 600 })
                    color: "white"
                }
                Accessible.role: Accessible.Button
                Accessible.name: offer.buttonText
                Accessible.onPressAction: offer.button()
                MouseArea { anchors.fill: parent; onClicked: offer.button() }
            }
        }
        AppImage {
            objectName: "offerClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 8
            width: 26
            height: 26
            name: "close-round"
            color: offer.theme
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Close")
            Accessible.onPressAction: offer.close()
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: offer.close() }
        }
    }
}
