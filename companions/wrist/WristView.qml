import QtQuick
import QtQuick.Controls

// The watch app: four pages side by side, swiped through: the next prayer,
// the day list, the nearest mosques and the tasbih counter.
Rectangle {
    id: root
    required property QtObject pages
    readonly property color highlight: Qt.rgba(70 / 255, 166 / 255, 240 / 255, 1)

    width: 198
    height: 242
    color: "black"

    SwipeView {
        id: swipe
        objectName: "pages"
        anchors.fill: parent
        clip: true
        currentIndex: root.pages.currentPage
        onCurrentIndexChanged: root.pages.currentPage = currentIndex

        // Next prayer.
        Item {
            id: nextPage
            readonly property QtObject screen: root.pages.nextPrayer

            FrameGroupView {
                objectName: "mainGroup"
                group: parent.screen.mainGroup
                shown: nextPage.SwipeView.isCurrentItem
                anchors.fill: parent
                anchors.margins: 6
            }
            FrameGroupView {
                objectName: "indicator"
                group: parent.screen.indicator
                shown: nextPage.SwipeView.isCurrentItem
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8 }
                height: implicitHeight
            }
            Column {
                objectName: "topGroup"
                anchors.centerIn: parent
                spacing: 2
                visible: parent.screen.topGroupVisible

                Text {
                    objectName: "lblPrayerTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: parent.parent.screen.prayerTitle
                    color: root.highlight
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "lblPrayerTime"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: parent.parent.screen.prayerTime
                    color: "white"
                    font.pixelSize: 18
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "lblTime"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: parent.parent.screen.caption
                    color: "#A0A0A0"
                    font.pixelSize: 13
                }
                Text {
                    objectName: "lblTimeLeft"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: parent.parent.screen.timeLeft
                    color: "white"
                    font.pixelSize: 20
                    font.family: "monospace"
                }
            }
        }

        // Day list.
        Item {
            id: dayPage
            readonly property QtObject screen: root.pages.dayList

            Row {
                id: dateRow
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 4 }
                height: 38
                Text {
                    objectName: "btnBack"
                    width: 28; height: parent.height
                    text: "\u2039"
                    color: root.highlight
                    font.pixelSize: 28
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    MouseArea { anchors.fill: parent; onClicked: dayPage.screen.btnBackClicked() }
                }
                Column {
                    objectName: "lblDateDisplay"
                    width: parent.width - 56
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: [dayPage.screen.gregorianLine, dayPage.screen.hijriLine]
                        Text {
                            required property string modelData
                            width: parent.width
                            text: modelData
                            color: "white"
                            font.pixelSize: 12
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
                Text {
                    objectName: "btnNext"
                    width: 28; height: parent.height
                    text: "\u203A"
                    color: root.highlight
                    font.pixelSize: 28
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    MouseArea { anchors.fill: parent; onClicked: dayPage.screen.btnNextClicked() }
                }
            }
            FrameGroupView {
                objectName: "indicator"
                group: dayPage.screen.indicator
                shown: dayPage.SwipeView.isCurrentItem
                anchors { left: parent.left; right: parent.right; top: dateRow.bottom }
                height: implicitHeight
            }
            ListView {
                objectName: "tblViewPrayer"
                anchors { left: parent.left; right: parent.right; top: dateRow.bottom; bottom: parent.bottom
                          leftMargin: 6; rightMargin: 6; topMargin: 4; bottomMargin: 12 }
                spacing: 3
                clip: true
                model: dayPage.screen.rows
                delegate: Rectangle {
                    id: cell
                    required property string title
                    required property string time
                    required property int rowStyle
                    objectName: "WatchCell"
                    width: ListView.view.width
                    height: 27
                    radius: 6
                    color: cell.rowStyle === 2 ? "white" : root.highlight
                    readonly property color textColor: cell.rowStyle === 2 ? root.highlight
                                                        : cell.rowStyle === 1 ? "white" : "#0E2A40"
                    Text {
                        objectName: "lblTitle"
                        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                        text: cell.title
                        color: cell.textColor
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "lblTime"
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        text: cell.time
                        color: cell.textColor
                        font.pixelSize: 14
                    }
                }
            }
        }

        // Nearest mosques.
        Item {
            id: mosquePage
            readonly property QtObject screen: root.pages.mosques

            FrameGroupView {
                id: mosqueIndicator
                objectName: "indicator"
                group: mosquePage.screen.indicator
                shown: mosquePage.SwipeView.isCurrentItem
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 4 }
                height: implicitHeight
            }
            ListView {
                objectName: "tblPlaces"
                anchors { left: parent.left; right: parent.right; top: mosqueIndicator.bottom; bottom: parent.bottom
                          margins: 6 }
                spacing: 4
                clip: true
                model: mosquePage.screen.rows
                delegate: Rectangle {
                    id: place
                    required property string name
                    required property string distance
                    objectName: "Row_Mosque"
                    width: ListView.view.width
                    height: 44
                    radius: 6
                    color: "#1C1C1E"
                    Text {
                        objectName: "lblPlaceName"
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }
                        text: place.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: "white"
                        font.pixelSize: 13
                    }
                    Text {
                        objectName: "lblDistance"
                        anchors { left: parent.left; bottom: parent.bottom; margins: 6 }
                        text: place.distance
                        color: root.highlight
                        font.pixelSize: 12
                    }
                }
            }
        }

        // Tasbih counter.
        Item {
            id: tasbihPage
            readonly property QtObject screen: root.pages.tasbih

            MouseArea { objectName: "tapArea"; anchors.fill: parent; onClicked: tasbihPage.screen.handleTapGesture() }
            Column {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -16
                spacing: 4
                Text {
                    objectName: "lblCount"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tasbihPage.screen.lblCount
                    color: "white"
                    font.pixelSize: 54
                    font.weight: Font.Light
                }
                Text {
                    objectName: "lblTarget"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: tasbihPage.screen.lblTarget
                    color: root.highlight
                    font.pixelSize: 16
                }
            }
            Rectangle {
                objectName: "btnReset"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 14 }
                width: 96; height: 30; radius: 15
                color: "#2C2C2E"
                Text {
                    anchors.centerIn: parent
                    text: "Reset"
                    color: "white"
                    font.pixelSize: 14
                }
                MouseArea { anchors.fill: parent; onClicked: tasbihPage.screen.btnResetClicked() }
            }
        }
    }

    PageIndicator {
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; bottomMargin: 0 }
        count: swipe.count
        currentIndex: swipe.currentIndex
        visible: swipe.currentIndex !== 3
    }
}
