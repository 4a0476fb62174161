import QtQuick
import QtQuick.Controls
import Sumavel

// The chapter list: one card per chapter with its position, transliterated
// name, meaning and Arabic name; a search over the names in the bar; the
// favourite verses and the assistant one tap away.
AppScaffold {
    id: page
    objectName: "quranScreen"

    property var routeArgs
    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))

    QuranScreenState {
        id: quran
        screen: page
        list: list
        initialChapter: page.routeArgs
        onFocusSearchRequested: focusTimer.restart()
        onSearchClosed: page.forceActiveFocus()
    }

    title: L10n.tr("quran")
    titleView: quran.searching ? searchField : null
    backgroundColor: AppColors.background
    actions: [
        AppBarButton {
            objectName: "quranFavoritesButton"
            name: "icon_fav"
            label: L10n.tr("favourite_Quran")
            size: 22
            color: page.theme
            onPressed: quran.openFavorites()
        },
        AppBarButton {
            objectName: "quranSearchButton"
            name: "icon_search"
            label: L10n.tr("Search")
            size: 24
            color: "black"
            onPressed: quran.toggleSearch()
        }
    ]

    Component {
        id: searchField
        TextField {
            id: field
            objectName: "quranSearchField"
            height: 36
            // Never wider than the bar leaves between its buttons.
            implicitWidth: Math.min(260, page.titleRoom)
            leftPadding: 10
            rightPadding: 30
            placeholderText: "Search"
            font: AppFont.system(17)
            text: quran.searchText
            background: Rectangle { radius: 10; color: "#1F767680" }
            onTextEdited: quran.searchText = text
            onAccepted: focus = false
            Component.onCompleted: page.searchItem = field

            Text {
                objectName: "quranSearchClear"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: field.activeFocus && field.text.length > 0
                text: "\u2715"
                font: AppFont.system(14)
                color: "#FF6C6C70"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: quran.searchText = ""
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: quran.searchText = "" }
            }
        }
    }
    property Item searchItem: null
    Timer { id: focusTimer; interval: 0; onTriggered: if (page.searchItem) page.searchItem.forceActiveFocus() }

    ListView {
        id: list
        objectName: "quranList"
        anchors.fill: parent
        topMargin: 5
        bottomMargin: ScreenInsets.bottom + Qt.inputMethod.keyboardRectangle.height + 100
        model: quran.rows
        boundsBehavior: Flickable.StopAtBounds
        opacity: quran.awaitingInitial ? 0 : 1
        onCountChanged: if (count > 0) Qt.callLater(quran.listLaidOut)

        delegate: Item {
            id: cell
            required property int index
            required property int number
            required property string name
            required property string meaning
            required property string arabic
            required property bool initial
            objectName: "quranRow_" + index
            width: ListView.view.width
            height: page.pad ? 96 : 80

            Component.onCompleted: if (initial) quran.initialRowItem = cell

            PressHighlight {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                radius: 15
                onTap: quran.openChapter(cell.index)
                label: cell.number + ". " + cell.name + ", " + cell.meaning

                Rectangle {
                    anchors.fill: parent
                    radius: 15
                    color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)
                }

                Text {
                    objectName: "quranRowNumber"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.number
                    font: AppFont.medium(15)
                }
                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 46
                    anchors.right: arabicName.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        objectName: "quranRowName"
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        text: cell.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: page.pad ? AppFont.regular(20) : AppFont.bold(18)
                        color: page.theme
                    }
                    Text {
                        objectName: "quranRowMeaning"
                        horizontalAlignment: Text.AlignLeft
                        width: parent.width
                        text: cell.meaning
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFont.regular(page.pad ? 20 : 14)
                    }
                }
                Text {
                    id: arabicName
                    objectName: "quranRowArabic"
                    anchors.right: chevron.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    // 60 wide as drawn, widened to the name's own width when
                    // that is longer (up to 30 % of the card) so it never
                    // runs into the name column; beyond that it shrinks to fit.
                    width: Math.max(60, Math.min(Math.ceil(arabicMetrics.advanceWidth),
                                                 Math.round(parent.width * 0.3)))
                    horizontalAlignment: Text.AlignRight
                    text: cell.arabic
                    textFormat: Text.PlainText
                    font: page.pad ? AppFont.medium(24) : AppFont.bold(18)
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: page.pad ? 12 : 11

                    TextMetrics {
                        id: arabicMetrics
                        font: arabicName.font
                        text: cell.arabic
                    }
                }
                AppImage {
                    id: chevron
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 14
                    name: "icon_GoRight"
                    directional: true
                    color: "#FFACACAC"
                }
            }
        }
    }

    Rectangle {
        objectName: "quranAssistantButton"
        visible: quran.assistantShown
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 50 + ScreenInsets.bottom
        width: 50
        height: 50
        radius: 25
        color: "white"
        border.width: 2
        border.color: page.theme
        AppImage {
            anchors.centerIn: parent
            width: 30
            height: 30
            name: Prefs.isDefaultTheme ? "QuranAI" : "BoldQuranAI"
            color: Prefs.isDefaultTheme ? undefined : page.theme
        }
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr("Quran AI")
        Accessible.onPressAction: quran.openAssistant()
        MouseArea { anchors.fill: parent; onClicked: quran.openAssistant() }
    }

    Component.onCompleted: quran.start()
}
