import QtQuick
import Sumavel

// The verse reader: one card per verse with its number, a favourite toggle,
// the recitation control, the Arabic text, the transliteration and the
// English translation; or the favourite verses in the same cards.
AppScaffold {
    id: page
    objectName: "quranDetailScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))
    readonly property int textSize: pad ? 21 : 18
    readonly property bool rightToLeftTexts: L10n.currentCode === "ar" || L10n.currentCode === "ur"

    QuranDetailState {
        id: reader
        screen: page
        list: list
        routeArgs: page.routeArgs
    }

    title: reader.title
    backgroundColor: AppColors.background

    Text {
        objectName: "quranEmptyText"
        visible: reader.showsEmptyText
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: L10n.tr("No Quran favourite data found.")
        font: AppFont.system(16)
        color: "#993C3C43"
    }

    ListView {
        id: list
        objectName: "quranVerseList"
        anchors.fill: parent
        topMargin: 5
        bottomMargin: ScreenInsets.bottom + 10
        visible: !reader.showsEmptyText
        model: reader.rows
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0

        delegate: Item {
            id: cell
            required property int index
            required property string label
            required property string arabic
            required property string transliteration
            required property string translation
            required property bool favorite
            required property bool loading
            required property bool active
            required property bool playing
            objectName: "quranVerse_" + index
            width: ListView.view.width
            height: card.height + 10

            Component.onCompleted: reader.setRowItem(index, cell)
            onIndexChanged: reader.setRowItem(index, cell)

            Rectangle {
                id: card
                x: 10
                y: 5
                width: parent.width - 20
                height: body.height + 20
                radius: 15
                color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                border.width: 1
                border.color: cell.active ? page.theme : Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)

                Column {
                    id: body
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 0

                    Item {
                        width: parent.width
                        height: 28
                        Text {
                            objectName: "quranVerseLabel"
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.label
                            font: AppFont.medium(page.pad ? 21 : 18)
                        }
                        Item {
                            objectName: "quranVerseFavorite"
                            anchors.right: parent.right
                            anchors.rightMargin: 60 - 10
                            width: 28
                            height: 28
                            AppImage {
                                anchors.centerIn: parent
                                width: 22.33
                                height: 21.67
                                name: cell.favorite ? "icon_fav" : "icon_unfav"
                                color: page.theme
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: L10n.tr("Favourite")
                            Accessible.onPressAction: reader._btnFavoriteClicked(cell.index)
                            MouseArea { anchors.fill: parent; onClicked: reader._btnFavoriteClicked(cell.index) }
                        }
                        Item {
                            objectName: "quranVersePlay"
                            anchors.right: parent.right
                            anchors.rightMargin: 24 - 10
                            width: 28
                            height: 28
                            BallClipRotatePulse {
                                objectName: "quranVerseLoading"
                                anchors.fill: parent
                                visible: cell.loading
                                color: page.theme
                            }
                            AppImage {
                                objectName: "quranVersePlayImage"
                                anchors.fill: parent
                                visible: !cell.loading
                                name: cell.playing ? "stop" : "play"
                                color: page.theme
                            }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: L10n.tr("Play")
                                Accessible.onPressAction: reader._btnPlayQranClicked(cell.index + 1)
                                anchors.fill: parent
                                enabled: !cell.loading
                                onClicked: reader._btnPlayQranClicked(cell.index + 1)
                            }
                        }
                    }
                    Item { width: 1; height: 15 - (28 - page.textSize * 1.171875) }
                    Text {
                        objectName: "quranVerseArabic"
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        LayoutMirroring.enabled: false
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: cell.arabic
                        font: AppFont.quran(page.pad ? 24 : 21)
                    }
                    Item { width: 1; height: 15 }
                    Text {
                        objectName: "quranVerseTransliteration"
                        width: parent.width
                        horizontalAlignment: page.rightToLeftTexts ? Text.AlignRight : Text.AlignLeft
                        LayoutMirroring.enabled: false
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: cell.transliteration
                        font: AppFont.regular(page.textSize)
                        lineHeightMode: Text.FixedHeight
                        lineHeight: page.textSize * 1.171875 + 2
                        color: page.theme
                    }
                    Item { width: 1; height: 15 }
                    Text {
                        objectName: "quranVerseTranslation"
                        width: parent.width
                        horizontalAlignment: page.rightToLeftTexts ? Text.AlignRight : Text.AlignLeft
                        LayoutMirroring.enabled: false
                        wrapMode: Text.WordWrap
                        textFormat: Text.PlainText
                        text: cell.translation
                        font: AppFont.regular(page.textSize)
                        lineHeightMode: Text.FixedHeight
                        lineHeight: page.textSize * 1.171875 + 2
                    }
                }
            }
        }
    }

    Component.onCompleted: reader.start()
}
