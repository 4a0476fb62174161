import QtQuick
import Sumavel

// The history of the user's assistant rooms, newest question first: a tap
// reopens a room, a swipe deletes it. Always left to right. Everything it
// does is in HistoryState.
Rectangle {
    id: page
    objectName: "historyScreen"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    color: QColors.quranAIBG

    property var routeArgs
    readonly property color theme: Prefs.themeInk

    HistoryState {
        id: history
        screen: page
        routeArgs: page.routeArgs
    }

    Component.onCompleted: Qt.callLater(history.start)

    QuranAINavigationView {
        id: bar
        y: ScreenInsets.top
        width: parent.width
        title: "History"
        onBack: history.back()
    }

    Rectangle {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom
        width: parent.width
        color: "white"

        ListView {
            id: list
            objectName: "historyList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: history.rows
            delegate: SwipeToDelete {
                id: row
                required property int index
                required property string roomId
                required property string dateText
                required property string lastQuery
                objectName: "historyRow_" + index
                width: list.width
                height: card.height + 16
                label: L10n.tr("Delete")
                deleteAction: () => history.remove(row.roomId)

                Rectangle {
                    id: card
                    x: 15
                    y: 8
                    width: row.width - 30
                    height: column.implicitHeight + 24
                    radius: 20
                    color: QColors.withAlpha(page.theme, 0.05)
                    border.color: QColors.withAlpha(page.theme, 0.5)
                    Column {
                        id: column
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Text {
                            objectName: "historyDate"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: row.dateText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppFont.medium(14)
                            color: "gray"
                        }
                        Text {
                            objectName: "historyQuery"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: row.lastQuery
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: AppFont.medium(20)
                            color: "black"
                        }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: row.dateText
                    Accessible.onPressAction: history.open(row.index)
                    MouseArea { anchors.fill: parent; onClicked: history.open(row.index) }
                }
            }
        }
    }
}
