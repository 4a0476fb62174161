import QtQuick
import Sumavel

// The saved zakat records: a card per record (tap to edit, swipe to
// delete), the add button, and the no-data text. ZakatCalculatorState
// reads and deletes.
AppScaffold {
    id: page
    objectName: "zakatCalculatorScreen"

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(Window.width, Window.height))

    ZakatCalculatorState {
        id: zakat
        screen: page
    }

    title: L10n.tr("zakat_calculator")
    backgroundColor: AppColors.background
    onBack: Navigator.closeScreen(page)
    Component.onCompleted: zakat.start()

    Rectangle {
        id: listArea
        anchors.fill: parent
        anchors.bottomMargin: ScreenInsets.bottom
        color: AppColors.background
        radius: 5

        ListView {
            objectName: "zakatList"
            anchors.fill: parent
            anchors.topMargin: 10
            clip: true
            model: zakat.records
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 62

            delegate: SwipeToDelete {
                id: row
                required property int index
                required property var zakatId
                required property string totalLine
                required property string dueLine
                required property string dateText
                objectName: "zakatRow_" + index
                width: ListView.view.width
                height: page.pad ? 110 : 85
                label: L10n.tr("delete")
                deleteAction: () => zakat.deleteRecord(row.zakatId)

                Rectangle {
                    objectName: "zakatCard"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    radius: 15
                    color: ToolsColors.lightTheme
                    border.width: 1
                    border.color: ToolsColors.borderTheme
                }

                Text {
                    objectName: "zakatTotalLine"
                    x: 28
                    y: 20
                    width: row.width - 28 - 110
                    height: 20
                    text: row.totalLine
                    font: AppFont.medium(17)
                    color: "black"
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }

                Row {
                    x: 28
                    y: 45
                    width: row.width - 56
                    height: row.height - 45 - 15
                    spacing: 5
                    Text {
                        id: due
                        objectName: "zakatDueLine"
                        width: Math.min(implicitWidth, parent.width - date.width - 5)
                        bottomPadding: 5
                        text: row.dueLine
                        font: AppFont.medium(16)
                        color: page.theme
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                    }
                    Text {
                        id: date
                        objectName: "zakatDate"
                        y: 4
                        text: row.dateText
                        font: AppFont.light(15)
                        color: "black"
                        maximumLineCount: 1
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: zakat.openRow(row.index)
                }
            }
        }

        Text {
            objectName: "zakatNoData"
            visible: zakat.empty
            anchors.centerIn: parent
            width: parent.width - 20
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: L10n.tr("no_data")
            font: AppFont.regular(17)
            color: "black"
        }

        Rectangle {
            objectName: "zakatAddButton"
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            width: 42
            height: 42
            radius: 21
            color: page.theme
            border.width: 1
            border.color: "#FFAAAAAA"
            AppImage {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: "icon_Add"
                color: "white"
            }
            MouseArea {
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Add")
                Accessible.onPressAction: zakat.add()
                anchors.fill: parent
                onClicked: zakat.add()
            }
        }
    }
}
