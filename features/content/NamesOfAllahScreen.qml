import QtQuick
import Sumavel

// The 99 names: number, name and meaning, the name in Arabic calligraphy
// (the Quran font), and a play button where a recitation exists. Every row
// is built at once so that any row can be measured and scrolled to.
AppScaffold {
    id: page
    objectName: "namesOfAllahScreen"

    readonly property color theme: Prefs.themeInk

    NamesOfAllahState {
        id: names
    }
    Component.onCompleted: names.start()

    title: L10n.tr("names_of_allah")
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            Item {
                ContentEmptyText { visible: names.empty }

                Flickable {
                    id: flick
                    objectName: "namesList"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: column.height
                    topMargin: 5
                    bottomMargin: ScreenInsets.bottom + 10
                    boundsBehavior: Flickable.StopAtBounds
                    Component.onCompleted: names.list = flick

                    Column {
                        id: column
                        width: flick.width

                        Repeater {
                            model: names.rows
                            delegate: Item {
                                id: cell
                                required property int index
                                required property int number
                                required property string title
                                required property string meaning
                                required property string arabic
                                required property bool hasSound
                                required property bool playing
                                objectName: "nameRow_" + index
                                width: column.width
                                height: Math.max(texts.height + 25, 50) + 10
                                Component.onCompleted: names.setRowItem(index, cell)

                                ContentCard {
                                    anchors.fill: parent
                                    anchors.leftMargin: 10
                                    anchors.rightMargin: 10
                                    anchors.topMargin: 5
                                    anchors.bottomMargin: 5
                                    radius: 12

                                    Row {
                                        anchors.fill: parent
                                        anchors.leftMargin: 10
                                        anchors.rightMargin: 10
                                        Text {
                                            objectName: "nameNumber"
                                            width: 20
                                            height: parent.height
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            wrapMode: Text.NoWrap
                                            text: cell.number
                                            font: AppFont.medium(15)
                                        }
                                        Item { width: 25; height: 1 }
                                        Column {
                                            id: texts
                                            y: 15
                                            width: parent.width - 20 - 25 - 10 - calligraphy.width
                                                   - (cell.hasSound ? 10 + 27.5 : 0)
                                            spacing: 6
                                            Text {
                                                objectName: "nameTitle"
                                                width: parent.width
                                                height: 20
                                                horizontalAlignment: ContentStyle.langAlign
                                                LayoutMirroring.enabled: false
                                                verticalAlignment: Text.AlignVCenter
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                textFormat: Text.PlainText
                                                text: cell.title
                                                font: AppFont.medium(17)
                                                color: page.theme
                                            }
                                            Text {
                                                objectName: "nameMeaning"
                                                width: parent.width
                                                horizontalAlignment: ContentStyle.langAlign
                                                LayoutMirroring.enabled: false
                                                wrapMode: Text.WordWrap
                                                textFormat: Text.PlainText
                                                text: cell.meaning
                                                font: AppFont.regular(17)
                                            }
                                        }
                                        Item { width: 10; height: 1 }
                                        Text {
                                            id: calligraphy
                                            objectName: "nameArabic"
                                            width: 64
                                            height: parent.height
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            fontSizeMode: Text.HorizontalFit
                                            minimumPixelSize: 12
                                            textFormat: Text.PlainText
                                            text: cell.arabic
                                            font: AppFont.quran(22)
                                            color: "black"
                                        }
                                        Item { width: 10; height: 1; visible: cell.hasSound }
                                        Item {
                                            objectName: "namePlayButton"
                                            visible: cell.hasSound
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 27.5
                                            height: 27.5
                                            AppImage {
                                                anchors.fill: parent
                                                name: cell.playing ? "stop" : "play"
                                                color: page.theme
                                            }
                                            MouseArea {
                                                anchors.fill: parent
                                                onClicked: names.playAllahName(cell.index)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
