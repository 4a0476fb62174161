import QtQuick
import Sumavel

// The mosques near the user, nearest first: one card per place with its
// distance and an arrow that points at it, the load-more row while the
// search has further pages, and the attribution under the list. A tap on a
// card offers directions; the bar's map button shows every place on a map.
AppScaffold {
    id: page
    objectName: "mosquesFinderScreen"

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))

    MosquesFinderState {
        id: finder
        screen: page
        onAlertRequested: (title, message, button) => Sheets.showSimpleAlert(page, button, message, title)
        onDirectionsRequested: (row, title, actions, cancel) => Sheets.showActionSheet(page, actions.map((label, i) => [label, () => finder.openDirections(row, i)]), { title: title, cancel: cancel })
    }

    title: L10n.tr("mosques_finder")
    backgroundColor: AppColors.background
    actions: [
        AppBarButton {
            objectName: "finderMapButton"
            visible: finder.mapButtonShown
            name: "icon_Map"
            label: L10n.tr("Map")
            size: 100 / 3
            color: "black"
            onPressed: finder.openMap()
        }
    ]

    ListView {
        id: list
        objectName: "finderList"
        anchors.fill: parent
        topMargin: 5
        bottomMargin: ScreenInsets.bottom
        model: finder.rows
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: cell
            required property int index
            required property string name
            required property string vicinity
            required property string distance
            required property real bearing
            objectName: "finderRow_" + index
            width: ListView.view.width
            height: page.pad ? 120 : 100

            PressHighlight {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                radius: 12
                onTap: finder.selectRow(cell.index)
                label: cell.name + ", " + cell.distance

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)
                }
            }

            // Positions from the leading edge, so right-to-left mirrors them.
            AppImage {
                anchors.left: parent.left
                anchors.leftMargin: 30
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                height: 50
                name: "icon_Mosque"
                color: page.theme
            }

            Text {
                objectName: "finderRowName"
                horizontalAlignment: Text.AlignLeft
                anchors.left: parent.left
                anchors.leftMargin: 90
                anchors.top: parent.top
                anchors.topMargin: 15
                anchors.right: parent.right
                anchors.rightMargin: 79
                text: cell.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.bold(16)
                color: page.theme
            }
            Text {
                objectName: "finderRowDistance"
                horizontalAlignment: Text.AlignLeft
                anchors.left: parent.left
                anchors.leftMargin: 90
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 79
                text: cell.distance
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.medium(14)
                color: "black"
            }
            Text {
                objectName: "finderRowVicinity"
                horizontalAlignment: Text.AlignLeft
                anchors.left: parent.left
                anchors.leftMargin: 90
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 15
                anchors.right: parent.right
                anchors.rightMargin: 79
                text: cell.vicinity
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: AppFont.regular(14)
                color: "black"
            }

            // Turned by (offset·π/180 + bearing) / 2π full turns.
            AppImage {
                objectName: "finderRowCompass"
                anchors.right: parent.right
                anchors.rightMargin: 30
                y: cell.height / 2 - 17
                width: 34
                height: 34
                name: "icon_Compass"
                color: page.theme
                rotation: finder.headingOffset + cell.bearing * 180 / Math.PI
                Behavior on rotation {
                    NumberAnimation { duration: 500 }
                }
            }
        }

        footer: Column {
            width: ListView.view.width

            PressHighlight {
                objectName: "finderLoadMore"
                visible: finder.hasMorePages
                width: parent.width
                height: 40
                onTap: finder.loadMore()
                label: L10n.tr("load_more")

                Text {
                    anchors.centerIn: parent
                    text: L10n.tr("load_more")
                    font: AppFont.regular(18)
                    color: page.theme
                }
            }

            Item {
                objectName: "finderFooter"
                visible: finder.footerShown
                width: parent.width
                height: 30
                AppImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    width: 104
                    height: 16
                    name: "powered_by_google_on_non_white"
                }
            }
        }
    }

    RetryPanel {
        objectName: "finderRetry"
        anchors.fill: parent
        visible: finder.failure !== ""
        message: finder.failure
        onRetry: finder.retry()
    }

    Component.onCompleted: finder.start()
}
