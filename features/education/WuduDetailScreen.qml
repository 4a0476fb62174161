import QtQuick
import QtQuick.Controls
import Sumavel

// The wudu steps, one card at a time: the title above, the illustration
// (from the second step on) and the text in the card, the arrows below.
AppScaffold {
    id: page
    objectName: "wuduDetailScreen"

    readonly property color theme: Prefs.themeInk

    WuduDetailState {
        id: steps
    }

    Component.onCompleted: steps.opened()

    title: L10n.tr("Wudu")
    backgroundColor: AppColors.background

    Item {
        id: body
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        readonly property real cardHeight: 0.6 * height
        readonly property real cardTop: height / 2 - 20 - cardHeight / 2

        UIKitText {
            objectName: "wuduStepTitle"
            width: parent.width
            y: body.cardTop - 40 - height
            text: steps.title
            font: AppFont.medium(18)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
        }

        SoftShadow {
            x: card.x
            y: card.y
            width: card.width
            height: card.height
            cornerRadius: 10
            offsetY: 2
            blurRadius: EducationKit.shadowBlur(15)
            color: EducationKit.shadowColor()
        }

        Rectangle {
            id: card
            objectName: "wuduCard"
            x: 20
            y: body.cardTop
            width: parent.width - 40
            height: body.cardHeight
            radius: 10
            color: "white"

            Column {
                x: 2
                y: 2
                width: parent.width - 4
                height: parent.height - 4

                Item {
                    id: illustration
                    objectName: "wuduIllustration"
                    visible: steps.image !== ""
                    width: parent.width
                    height: visible ? 0.252347 * page.Window.height : 0

                    SoftShadow {
                        anchors.fill: picture
                        cornerRadius: 10
                        offsetX: 1
                        offsetY: 1
                        blurRadius: EducationKit.shadowBlur(10)
                        color: EducationKit.shadowColor()
                    }
                    Rectangle {
                        anchors.fill: picture
                        radius: 10
                        color: "white"
                    }
                    Item {
                        id: picture
                        anchors.fill: parent
                        anchors.margins: 10
                        clip: true

                        Rectangle {
                            anchors.fill: parent
                            color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                        }
                        AppImage {
                            objectName: "wuduImage"
                            anchors.fill: parent
                            name: steps.image
                            fit: TintedImage.Fill
                        }
                    }
                }

                FixedTextView {
                    x: 10
                    width: parent.width - 20
                    height: parent.height - illustration.height
                    UIKitText {
                        objectName: "wuduStepText"
                        width: parent.width
                        text: steps.text
                        font: AppFont.regular(16)
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: card.y + card.height + 40
            height: 54
            spacing: 100

            EducationArrowButton {
                objectName: "wuduPrevious"
                visible: steps.canGoBack
                imageName: "btnLeftArrow"
                label: L10n.tr("Previous")
                tint: page.theme
                onTapped: steps.previous()
            }
            EducationArrowButton {
                objectName: "wuduNext"
                enabled: steps.canGoForward
                imageName: "btnRightArrow"
                label: L10n.tr("Next")
                tint: page.theme
                onTapped: steps.next()
            }
        }
    }
}
