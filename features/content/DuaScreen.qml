import QtQuick
import QtQuick.Controls
import Sumavel

// The supplication categories of the current language, numbered by id,
// with a search over their titles in the bar.
AppScaffold {
    id: page
    objectName: "duaScreen"

    readonly property bool pad: Device.isPad(Qt.size(width, height))
    property Item searchItem: null

    DuaScreenState {
        id: duas
        screen: page
        onFocusSearchRequested: focusTimer.restart()
        onSearchClosed: page.forceActiveFocus()
    }
    Component.onCompleted: duas.start()

    title: L10n.tr("duas")
    titleView: duas.searching ? searchField : null
    backgroundColor: AppColors.background
    actions: [
        AppBarButton {
            objectName: "duaSearchButton"
            name: "icon_search"
            label: L10n.tr("Search")
            size: 24
            color: "black"
            onPressed: duas.toggleSearch()
        }
    ]

    Component {
        id: searchField
        TextField {
            id: field
            objectName: "duaSearchField"
            height: 36
            // Never wider than the bar leaves between its buttons.
            implicitWidth: Math.min(260, page.titleRoom)
            leftPadding: 10
            rightPadding: 30
            placeholderText: "Search"
            font: AppFont.system(17)
            text: duas.searchText
            background: Rectangle { radius: 10; color: "#1F767680" }
            onTextEdited: duas.searchText = text
            onAccepted: focus = false
            Component.onCompleted: page.searchItem = field

            Text {
                objectName: "duaSearchClear"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: field.activeFocus && field.text.length > 0
                text: "\u2715"
                font: AppFont.system(14)
                color: "#FF6C6C70"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: duas.searchText = ""
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: duas.searchText = "" }
            }
        }
    }
    Timer { id: focusTimer; interval: 0; onTriggered: if (page.searchItem) page.searchItem.forceActiveFocus() }

    ContentListenable {
        builder: Component {
            Item {
                ContentEmptyText { visible: duas.empty }

                ListView {
                    id: list
                    objectName: "duaList"
                    anchors.fill: parent
                    topMargin: 5
                    bottomMargin: ScreenInsets.bottom + Qt.inputMethod.keyboardRectangle.height
                    boundsBehavior: Flickable.StopAtBounds
                    model: duas.rows

                    delegate: Item {
                        id: cell
                        required property int index
                        required property string number
                        required property string title
                        objectName: "duaRow_" + index
                        width: ListView.view.width
                        height: Math.max(40, titleText.implicitHeight) + 20 + 10

                        ContentCard {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 5
                            anchors.bottomMargin: 5
                            radius: 12

                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 20
                                anchors.rightMargin: 20
                                spacing: 5
                                Text {
                                    objectName: "duaRowNumber"
                                    width: 30
                                    height: parent.height
                                    verticalAlignment: Text.AlignVCenter
                                    horizontalAlignment: Text.AlignLeft
                                    text: cell.number
                                    maximumLineCount: 1
                                    font: page.pad ? AppFont.regular(20) : AppFont.medium(17)
                                }
                                Text {
                                    id: titleText
                                    objectName: "duaRowTitle"
                                    width: parent.width - 35
                                    height: parent.height
                                    verticalAlignment: Text.AlignVCenter
                                    horizontalAlignment: Text.AlignLeft
                                    wrapMode: Text.WordWrap
                                    textFormat: Text.PlainText
                                    text: cell.title
                                    font: AppFont.regular(page.pad ? 19 : 16)
                                }
                            }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: cell.number + ". " + cell.title
                                Accessible.onPressAction: duas.open(cell.index)
                                anchors.fill: parent
                                onClicked: duas.open(cell.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
