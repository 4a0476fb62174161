import QtQuick
import QtQuick.Controls
import Sumavel

// The feature grid (second tab): one tile per feature, in rows from the
// leading edge, each opening its screen. What is shown and what a tap does
// come from MoreOptionsState.
AppScaffold {
    id: page
    objectName: "moreOptionsScreen"

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(Window.width, Window.height))
    readonly property var geo: grid.geometry(list.width, pad, L10n.currentCode)

    MoreOptionsState {
        id: grid
        screen: page
    }

    title: L10n.tr("sumavel")
    largeTitle: true
    showBack: false
    backgroundColor: AppColors.background
    actions: [
        AppBarButton {
            objectName: "moreOptionsInfoButton"
            name: "info"
            label: L10n.tr("info")
            size: 25
            color: "black"
            onPressed: grid.openInfo()
        }
    ]

    Flickable {
        id: list
        objectName: "moreOptionsList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: tiles.height + 25
        topMargin: 15
        bottomMargin: 10 + ScreenInsets.bottom
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: tiles
            x: 20
            width: list.width - 40
            columns: page.geo.columns
            columnSpacing: page.geo.gap
            rowSpacing: 10

            Repeater {
                model: grid.tiles
                delegate: Item {
                    id: cell
                    required property int tileIndex
                    required property string icon
                    required property string title
                    objectName: "tile_" + tileIndex
                    width: page.geo.tile
                    height: page.geo.cellHeight

                    Rectangle {
                        objectName: "tileBox"
                        y: 2
                        width: cell.width
                        height: cell.width
                        radius: 15
                        color: ToolsColors.lightTheme
                        border.width: 1
                        border.color: ToolsColors.borderTheme

                        AppImage {
                            objectName: "tileIcon"
                            anchors.centerIn: parent
                            width: parent.width * 0.65
                            height: parent.height * 0.65
                            name: cell.icon
                            color: page.theme
                        }
                    }

                    Text {
                        objectName: "tileTitle"
                        y: 2 + cell.width + 5
                        x: 5
                        width: cell.width - 10
                        height: cell.height - y - 2
                        text: cell.title
                        font: AppFont.regular(page.pad ? 22 : 15)
                        color: "#404040"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignTop
                        wrapMode: Text.WordWrap
                        // Two lines at most (the box is two lines high), scaled
                        // down until the whole title fits rather than cut.
                        fontSizeMode: Text.Fit
                        minimumPixelSize: page.pad ? 12 : 11
                    }

                    MouseArea {
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.title
                        Accessible.onPressAction: grid.tap(cell.tileIndex)
                        anchors.fill: parent
                        onClicked: grid.tap(cell.tileIndex)
                    }
                }
            }
        }
    }
}
