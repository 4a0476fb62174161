import QtQuick
import QtQuick.Controls
import Sumavel

// The wudu introduction: why wudu, the supplications before and after it,
// and the button that starts the step pager. Fixed English texts, laid out
// left to right in every language.
AppScaffold {
    id: page
    objectName: "wuduScreen"

    readonly property color theme: Prefs.themeInk

    WuduState {
        id: wudu
        screen: page
    }

    Component.onCompleted: wudu.opened()

    title: L10n.tr("Wudu")
    backgroundColor: "white"

    Flickable {
        id: scroll
        objectName: "wuduIntro"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 40
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Column {
            id: column
            x: 20
            y: 20
            width: scroll.width - 40
            spacing: 12

            UIKitText {
                objectName: "whyWudu"
                text: "Why Wudu"
                font.family: AppFont.medium(18).family
                font.weight: Font.Medium
                font.pixelSize: 18
                font.underline: true
                horizontalAlignment: Text.AlignLeft
            }
            UIKitText {
                width: parent.width
                text: "Wudu (Ablution) in Islam is essential for Purifying the body and preparing spiritually for salah or Reading Quran. It follows the teachings of Prophet Muhammad, symbolizes purity of intention, and fosters community unity through shared ritual practices, enhancing spiritual connection and readiness for worship."
                font: AppFont.regular(18)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }
            UIKitText {
                text: "Due Before Start Wudu"
                font.family: AppFont.medium(18).family
                font.weight: Font.Medium
                font.pixelSize: 18
                font.underline: true
            }
            Row {
                UIKitText {
                    text: "Bismillah "
                    font: AppFont.medium(18)
                }
                UIKitText {
                    text: "(In the name of Allah)"
                    font: AppFont.regular(18)
                }
            }
            UIKitText {
                text: "Due After End Wudu"
                font.family: AppFont.medium(18).family
                font.weight: Font.Medium
                font.pixelSize: 18
                font.underline: true
            }
            UIKitText {
                width: parent.width
                text: "Ash-hadu alla ilaha illallah wahdahu la sharika lahu, wa ash-hadu anna Muhammadan 'abduhu wa rasuluhu. Allahummaj-'alni minat-tawwabina waj'alni minal-mutatahhirin."
                font: AppFont.medium(18)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignLeft
            }

            // The translation: its heading and the bullet in one box, the
            // text in another placed so that the bullet stands before it.
            // Both boxes grow where their text needs more than their height
            // (the heading's three lines, the translation on a narrow window).
            Item {
                x: -20
                width: scroll.width
                height: Math.max(211, translationBox.y + translationBox.height)

                FixedTextView {
                    objectName: "wuduTranslationHeading"
                    x: 20
                    width: parent.width - 40
                    height: Math.max(68, headingText.implicitHeight + 8)
                    UIKitText {
                        id: headingText
                        width: parent.width
                        text: "Translation:\n\n \u2022 "
                        font.family: AppFont.medium(18).family
                        font.weight: Font.Medium
                        font.pixelSize: 18
                        font.underline: true
                    }
                }
                FixedTextView {
                    id: translationBox
                    objectName: "wuduTranslation"
                    x: 44
                    y: 41
                    width: parent.width - 44 - 20
                    height: Math.max(170, translationText.implicitHeight + 8)
                    UIKitText {
                        id: translationText
                        width: parent.width
                        text: "I bear witness that there is no god but Allah alone, without any partners, and I bear witness that Muhammad is His servant and messenger. O Allah, make me among those who repent and make me among those who purify themselves."
                        font: AppFont.regular(18)
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            Rectangle {
                objectName: "startWudu"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 180
                height: 50
                radius: 10
                color: page.theme

                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Start Wudu"
                        font: AppFont.system(17)
                        color: "white"
                    }
                    AppImage {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        name: "icon_btnStart"
                        color: "white"
                    }
                }

                MouseArea {
                    Accessible.role: Accessible.Button
                    Accessible.name: "Start Wudu"
                    Accessible.onPressAction: wudu.start()
                    anchors.fill: parent
                    onClicked: wudu.start()
                }
            }
        }
    }
}
