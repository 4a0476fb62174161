import QtQuick
import QtQuick.Shapes
import Sumavel

// The marketing pop-up: a dimmed cover (a tap on it dismisses) and a white
// card rising from below: the title, the close image, the campaign image
// and the button.
Item {
    id: popup
    objectName: "promoPopup"

    property int configurationId

    PromoPopupState {
        id: promo
        screen: popup
        configurationId: popup.configurationId
        onCloseRequested: Navigator.closeScreen(popup)
    }

    Rectangle {
        objectName: "promoCover"
        anchors.fill: parent
        color: "black"
        opacity: 0.5 * promo.dim
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr("Close")
        Accessible.onPressAction: promo.dismiss()
        MouseArea { anchors.fill: parent; onClicked: promo.dismiss() }
    }

    Item {
        id: place
        anchors.fill: parent
        transform: Translate { y: popup.height * (1 - promo.slide) }

        SoftShadow {
            anchors.fill: card
            cornerRadius: card.radius
            blurRadius: 12
            color: Qt.rgba(0, 0, 0, 0.2)
        }
        Rectangle {
            id: card
            objectName: "promoCard"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 380)
            height: content.height + 32
            radius: 20
            color: "white"
            MouseArea { anchors.fill: parent } // taps on the card stay on it

            Column {
                id: content
                x: 16
                y: 16
                width: card.width - 32
                spacing: 14

                Item {
                    width: parent.width
                    height: 30
                    Text {
                        id: titleText
                        objectName: "promoTitle"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 36
                        anchors.rightMargin: 36
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        text: promo.title
                        color: "black"
                        font: AppFont.system(promo.titleSize(promo.title, width), { weight: 700 })
                    }
                    Image {
                        objectName: "promoClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        source: "qrc:/assets/images/promo/close_icon.png"
                        fillMode: Image.PreserveAspectFit
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.tr("Close")
                        Accessible.onPressAction: promo.dismiss()
                        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: promo.dismiss() }
                    }
                }

                Rectangle {
                    id: imageArea
                    objectName: "promoImageArea"
                    width: parent.width
                    height: width * 0.75
                    radius: 12
                    color: promo.imageState === "image" && picture.status === Image.Ready ? "transparent" : "#4DAAAAAA"
                    Image {
                        id: picture
                        objectName: "promoImage"
                        anchors.fill: parent
                        visible: promo.imageState === "image"
                        source: promo.imageSource
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        cache: false
                        onStatusChanged: if (status === Image.Error) promo.imageFailed()
                    }
                    Shape {
                        objectName: "promoSpinner"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: promo.imageState === "loading"
                        ShapePath {
                            strokeColor: "#FF6699FF"
                            strokeWidth: 2
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            startX: 10; startY: 1
                            PathArc { x: 1; y: 10; radiusX: 9; radiusY: 9; useLargeArc: true }
                        }
                        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: parent.visible }
                    }
                }

                Rectangle {
                    objectName: "promoButton"
                    width: parent.width
                    height: 50
                    radius: 12
                    color: promo.buttonColor
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Image {
                            objectName: "promoGetItNow"
                            visible: promo.showsGetItNow
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            source: "qrc:/assets/images/promo/get_it_now_icon.png"
                            fillMode: Image.PreserveAspectFit
                        }
                        Text {
                            objectName: "promoButtonText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: promo.buttonText
                            color: "white"
                            font: AppFont.system(17, { weight: 600 })
                        }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: promo.buttonText
                    Accessible.onPressAction: promo.tapButton()
                    MouseArea { anchors.fill: parent; onClicked: promo.tapButton() }
                }
            }
        }
    }

    Component.onCompleted: promo.start()
}
