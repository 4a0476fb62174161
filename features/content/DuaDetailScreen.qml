import QtQuick
import Sumavel

// The supplications of one category: number, Arabic, transliteration and
// meaning on one card each.
AppScaffold {
    id: page
    objectName: "duaDetailScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk

    DuaDetailState {
        id: detail
        routeArgs: page.routeArgs
    }
    Component.onCompleted: detail.start()

    title: detail.title
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            ListView {
                objectName: "duaDetailList"
                topMargin: 5
                bottomMargin: ScreenInsets.bottom + 10
                boundsBehavior: Flickable.StopAtBounds
                model: detail.rows

                delegate: Item {
                    id: cell
                    required property int index
                    required property string number
                    required property string arabic
                    required property string transliteration
                    required property string meaning
                    objectName: "duaCard_" + index
                    width: ListView.view.width
                    height: card.height + 10

                    ContentCard {
                        id: card
                        x: 10
                        y: 5
                        width: parent.width - 20
                        height: column.height + 20
                        radius: 15

                        Column {
                            id: column
                            x: 15
                            y: 10
                            width: parent.width - 30
                            spacing: 0

                            Text {
                                objectName: "duaCardNumber"
                                width: parent.width
                                height: 40
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                text: cell.number
                                font: AppFont.medium(17)
                            }
                            Item { width: 1; height: 10; visible: cell.arabic !== "" }
                            Text {
                                objectName: "duaCardArabic"
                                visible: cell.arabic !== ""
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                LayoutMirroring.enabled: false
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                text: cell.arabic
                                font: AppFont.quran(22)
                            }
                            Item { width: 1; height: 15; visible: cell.transliteration !== "" }
                            Text {
                                objectName: "duaCardTransliteration"
                                visible: cell.transliteration !== ""
                                width: parent.width
                                horizontalAlignment: ContentStyle.langAlign
                                LayoutMirroring.enabled: false
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                text: cell.transliteration
                                font: AppFont.regular(18)
                                color: page.theme
                                lineHeightMode: Text.ProportionalHeight
                                lineHeight: ContentStyle.lineHeight(18)
                            }
                            Item { width: 1; height: 15; visible: cell.meaning !== "" }
                            Text {
                                objectName: "duaCardMeaning"
                                visible: cell.meaning !== ""
                                width: parent.width
                                horizontalAlignment: ContentStyle.langAlign
                                LayoutMirroring.enabled: false
                                wrapMode: Text.WordWrap
                                textFormat: Text.PlainText
                                text: cell.meaning
                                font: AppFont.regular(18)
                                lineHeightMode: Text.ProportionalHeight
                                lineHeight: ContentStyle.lineHeight(18)
                            }
                        }
                    }
                }
            }
        }
    }
}
