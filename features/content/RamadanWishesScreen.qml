import QtQuick
import Sumavel

// Ready-made Ramadan greetings; a tap shares one.
AppScaffold {
    id: page
    objectName: "ramadanWishesScreen"

    readonly property color theme: Prefs.themeInk

    RamadanWishesState {
        id: wishes
    }
    Component.onCompleted: wishes.start()

    title: L10n.tr("ramadan_wishes")
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            Item {
                ContentEmptyText { visible: wishes.empty }

                ListView {
                    objectName: "wishesList"
                    anchors.fill: parent
                    topMargin: 5
                    bottomMargin: ScreenInsets.bottom + 10
                    boundsBehavior: Flickable.StopAtBounds
                    model: wishes.wishes

                    delegate: Item {
                        id: cell
                        required property int index
                        required property string modelData
                        objectName: "wishRow_" + index
                        width: ListView.view.width
                        height: Math.max(30, wishText.implicitHeight) + 20 + 10

                        ContentCard {
                            id: card
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 5
                            anchors.bottomMargin: 5
                            radius: 15

                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 15
                                anchors.rightMargin: 8
                                spacing: 5
                                Text {
                                    id: wishText
                                    objectName: "wishText"
                                    width: parent.width - 5 - 32
                                    anchors.verticalCenter: parent.verticalCenter
                                    horizontalAlignment: ContentStyle.langAlign
                                    LayoutMirroring.enabled: false
                                    wrapMode: Text.WordWrap
                                    textFormat: Text.PlainText
                                    text: cell.modelData
                                    font: AppFont.regular(16)
                                    lineHeightMode: Text.ProportionalHeight
                                    lineHeight: ContentStyle.lineHeight(16)
                                }
                                Item {
                                    width: 32
                                    height: 32
                                    anchors.verticalCenter: parent.verticalCenter
                                    AppImage {
                                        anchors.centerIn: parent
                                        width: 18
                                        height: 20
                                        name: "icon_share"
                                        color: page.theme
                                    }
                                }
                            }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: cell.modelData
                                Accessible.description: L10n.tr("Share")
                                Accessible.onPressAction: wishes.shareWish(card, cell.index)
                                anchors.fill: parent
                                onClicked: wishes.shareWish(card, cell.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
