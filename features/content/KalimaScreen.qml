import QtQuick
import Sumavel

// The six kalimas from the content database, one card each.
AppScaffold {
    id: page
    objectName: "kalimaScreen"

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))

    KalimaScreenState {
        id: kalimas
        screen: page
    }
    Component.onCompleted: kalimas.start()

    title: L10n.tr("kalimas")
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            ListView {
                objectName: "kalimaList"
                topMargin: 5
                bottomMargin: ScreenInsets.bottom + 10
                boundsBehavior: Flickable.StopAtBounds
                model: kalimas.rows

                delegate: Item {
                    id: cell
                    required property int index
                    required property string number
                    required property string title
                    objectName: "kalimaRow_" + index
                    width: ListView.view.width
                    height: page.pad ? 115 : 75

                    ContentCard {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        anchors.topMargin: 5
                        anchors.bottomMargin: 5
                        radius: 15

                        Row {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 25
                            spacing: 5
                            Text {
                                objectName: "kalimaRowNumber"
                                width: Math.max(25, implicitWidth)
                                height: parent.height
                                verticalAlignment: Text.AlignVCenter
                                text: cell.number
                                font: AppFont.bold(18)
                                color: page.theme
                            }
                            Text {
                                objectName: "kalimaRowTitle"
                                width: parent.width - 25 - 5 - 10 - 8 - 5
                                height: parent.height
                                topPadding: 10
                                bottomPadding: 10
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: cell.title
                                font: AppFont.medium(18)
                            }
                            Item { width: 5; height: 1 }
                            AppImage {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 8
                                height: 14
                                name: "icon_GoRight"
                                color: "#ACACAC"
                                directional: true
                            }
                        }
                        MouseArea {
                            Accessible.role: Accessible.Button
                            Accessible.name: cell.number + ". " + cell.title
                            Accessible.onPressAction: kalimas.open(cell.index)
                            anchors.fill: parent
                            onClicked: kalimas.open(cell.index)
                        }
                    }
                }
            }
        }
    }
}
