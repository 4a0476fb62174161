import QtQuick
import QtQuick.Controls
import Sumavel

// The book library: English and Urdu lists; a chosen book is downloaded
// once, then a card offers to open or share it.
AppScaffold {
    id: page
    objectName: "bookScreen"

    readonly property color theme: Prefs.themeInk

    BookScreenState {
        id: books
        screen: page
    }
    Component.onCompleted: books.start()

    title: L10n.tr("Book Library")
    backgroundColor: AppColors.background

    ContentListenable {
        builder: Component {
            Item {
                FluidSegmentedControl {
                    id: segments
                    objectName: "bookSegments"
                    x: 20
                    y: 20
                    width: parent.width - 40
                    height: 32
                    labels: ["English", "Urdu"]
                    selectedColor: page.theme
                    initialIndex: books.segment
                    onChanged: (index) => books.segmentChanged(index)
                }

                ListView {
                    id: list
                    objectName: "bookList"
                    anchors.top: segments.bottom
                    anchors.topMargin: 20
                    anchors.bottom: disclaimer.top
                    anchors.bottomMargin: 10
                    width: parent.width
                    clip: true
                    interactive: books.listEnabled
                    enabled: books.listEnabled
                    boundsBehavior: Flickable.StopAtBounds
                    model: books.titles

                    delegate: Item {
                        id: cell
                        required property int index
                        required property string modelData
                        objectName: "bookRow_" + index
                        width: ListView.view.width
                        height: 60 + 10

                        ContentCard {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            anchors.topMargin: 5
                            anchors.bottomMargin: 5
                            radius: 10

                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 20
                                anchors.rightMargin: 20
                                spacing: 0
                                AppImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 24
                                    height: 24
                                    name: "iconBook"
                                    color: page.theme
                                }
                                Item { width: 17; height: 1 }
                                Text {
                                    objectName: "bookRowTitle"
                                    width: parent.width - 24 - 17 - 10 - 5
                                    anchors.verticalCenter: parent.verticalCenter
                                    topPadding: 10
                                    bottomPadding: 10
                                    horizontalAlignment: Text.AlignLeft
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    textFormat: Text.PlainText
                                    text: cell.modelData
                                    font.family: "Inter"
                                    font.weight: Font.Normal
                                    font.pixelSize: 14
                                    color: "black"
                                }
                                Item { width: 10; height: 1 }
                                AppImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 5
                                    height: 10
                                    name: "iconBookArrow"
                                    color: page.theme
                                    directional: true
                                }
                            }
                            MouseArea {
                                Accessible.role: Accessible.Button
                                Accessible.name: cell.modelData
                                Accessible.onPressAction: books.didSelectRow(cell.index)
                                anchors.fill: parent
                                onClicked: books.didSelectRow(cell.index)
                            }
                        }
                    }
                }

                Text {
                    id: disclaimer
                    objectName: "bookDisclaimer"
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: ScreenInsets.bottom
                    x: 15
                    width: parent.width - 30
                    // A 40-point box, grown where the wrapped text needs more.
                    height: Math.max(40, implicitHeight)
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    textFormat: Text.PlainText
                    text: "Disclaimer :-\nThis App does not host or own any books. All content is sourced from publicly available internet resources. We respect copyright laws. If any content infringes your rights, please contact us for prompt removal."
                    font: AppFont.system(12)
                }

                // The card of the saved book.
                Rectangle {
                    id: card
                    objectName: "bookCard"
                    visible: !books.cardHidden
                    anchors.centerIn: parent
                    width: 350
                    height: 370
                    radius: 15
                    color: "white"
                    border.width: 3
                    border.color: page.theme

                    PdfThumbnail {
                        objectName: "bookThumbnail"
                        x: 25
                        y: 30
                        width: 120
                        height: 180
                        path: books.savedFilePath
                    }
                    Text {
                        objectName: "bookCardTitle"
                        x: 155
                        y: 46
                        width: 145
                        height: 148
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: books.selectedTitle
                        font.family: "Inter"
                        font.weight: Font.Medium
                        font.pixelSize: 18
                        color: "black"
                    }
                    Column {
                        x: 25
                        width: parent.width - 50
                        height: 92
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 30
                        spacing: 4
                        Rectangle {
                            objectName: "bookOpenButton"
                            width: parent.width
                            height: 40
                            radius: 8
                            color: page.theme
                            Text {
                                anchors.centerIn: parent
                                text: "Open"
                                font: AppFont.system(17)
                                color: "white"
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: "Open"
                            Accessible.onPressAction: books.btnOpenClick()
                            MouseArea { anchors.fill: parent; onClicked: books.btnOpenClick() }
                        }
                        Rectangle {
                            id: shareButton
                            objectName: "bookShareButton"
                            width: parent.width
                            height: 40
                            radius: 8
                            color: "transparent"
                            border.width: 1
                            border.color: page.theme
                            Row {
                                anchors.centerIn: parent
                                spacing: 10
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Share"
                                    font: AppFont.system(17)
                                    color: page.theme
                                }
                                AppImage {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20
                                    height: 20
                                    name: "iconShareBook"
                                    color: page.theme
                                }
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: "Share"
                            Accessible.onPressAction: books.btnShare(shareButton)
                            MouseArea { anchors.fill: parent; onClicked: books.btnShare(shareButton) }
                        }
                    }
                    Item {
                        objectName: "bookCardClose"
                        x: parent.width - 10 - width
                        y: 10
                        width: 20
                        height: 20
                        AppImage {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            name: "close-round"
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.tr("Close")
                        Accessible.onPressAction: books.btnDownloadClose()
                        MouseArea { anchors.fill: parent; onClicked: books.btnDownloadClose() }
                    }
                }
            }
        }
    }

    // The progress overlay: the page dimmed, a white box with an activity
    // indicator or a message; touches do not pass through.
    Rectangle {
        objectName: "bookOverlay"
        visible: books.overlayShown
        parent: page
        anchors.fill: parent
        z: 1000
        color: Qt.rgba(0, 0, 0, 0.2)
        MouseArea { anchors.fill: parent; preventStealing: true }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(260, Math.max(100, (books.overlayMessage === "" ? 32 : message.implicitWidth) + 40))
            height: Math.max(100, (books.overlayMessage === "" ? 32 : message.height) + 40)
            radius: 10
            color: "white"
            BusyIndicator {
                objectName: "bookOverlaySpinner"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: progress.visible ? -10 : 0
                visible: books.overlayMessage === ""
                running: visible
                width: 32
                height: 32
            }
            Text {
                id: progress
                objectName: "bookOverlayProgress"
                visible: books.overlayMessage === "" && books.overlayProgress !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                text: books.overlayProgress
                font: AppFont.system(13)
                color: "#555555"
            }
            Text {
                id: message
                objectName: "bookOverlayMessage"
                visible: books.overlayMessage !== ""
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 220)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: books.overlayMessage
                font: AppFont.system(14)
            }
        }
    }
}
