import QtQuick
import Sumavel

// One kalima: its number, Arabic text, English text and meaning, with the
// play button of its recitation when the sound is there.
AppScaffold {
    id: page
    objectName: "kalimaDetailScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))
    readonly property int textSize: pad ? 21 : 18

    KalimaDetailState {
        id: kalima
        routeArgs: page.routeArgs
    }
    Component.onCompleted: kalima.start()

    title: kalima.title
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            Flickable {
                objectName: "kalimaDetailList"
                contentWidth: width
                contentHeight: card.visible ? card.height + 15 : 0
                topMargin: 5
                boundsBehavior: Flickable.StopAtBounds

                ContentCard {
                    id: card
                    objectName: "kalimaCard"
                    visible: kalima.hasKalima
                    x: 10
                    y: 5
                    width: parent.width - 20
                    height: column.height + 26 + 10
                    radius: 15
                    borderColor: kalima.playing ? page.theme : ContentStyle.cardBorder(page.theme)

                    Column {
                        id: column
                        x: 15
                        y: 26
                        width: parent.width - 30
                        Text {
                            objectName: "kalimaCardNumber"
                            leftPadding: 7
                            width: parent.width
                            horizontalAlignment: Text.AlignLeft
                            text: kalima.number
                            font: AppFont.bold(page.pad ? 21 : 18)
                        }
                        Item { width: 1; height: 10 }
                        Text {
                            objectName: "kalimaCardArabic"
                            width: parent.width
                            horizontalAlignment: Text.AlignRight
                            LayoutMirroring.enabled: false
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: kalima.arabic
                            font: AppFont.quran(page.pad ? 24 : 21)
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: ContentStyle.lineHeight(page.pad ? 24 : 21)
                        }
                        Item { width: 1; height: 15 }
                        Text {
                            objectName: "kalimaCardEnglish"
                            width: parent.width
                            horizontalAlignment: ContentStyle.langAlign
                            LayoutMirroring.enabled: false
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: kalima.english
                            font: AppFont.regular(page.textSize)
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: ContentStyle.lineHeight(page.textSize)
                        }
                        Item { width: 1; height: 15 }
                        Text {
                            objectName: "kalimaCardMeaning"
                            width: parent.width
                            horizontalAlignment: ContentStyle.langAlign
                            LayoutMirroring.enabled: false
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: kalima.meaning
                            font: AppFont.regular(page.textSize)
                            color: page.theme
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: ContentStyle.lineHeight(page.textSize)
                        }
                    }

                    Item {
                        objectName: "kalimaPlayButton"
                        visible: kalima.soundAvailable
                        y: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 25
                        width: 34
                        height: 34
                        AppImage {
                            anchors.fill: parent
                            name: kalima.playing ? "stop" : "play"
                            color: page.theme
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: kalima.playPause()
                        }
                    }
                }
            }
        }
    }
}
