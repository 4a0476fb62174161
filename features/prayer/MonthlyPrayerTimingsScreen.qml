import QtQuick
import QtQuick.Controls
import Sumavel

// One Gregorian month of prayer times, a row per day, today's row
// highlighted and brought to the bottom of the list; arrows move between
// months. The screen draws its own bar.
Rectangle {
    id: page
    objectName: "monthlyPrayerTimingsScreen"
    color: AppColors.named("ColorBackground")
    LayoutMirroring.enabled: L10n.isRTL
    LayoutMirroring.childrenInherit: true

    readonly property color theme: Prefs.themeInk

    MonthlyPrayerTimingsState {
        id: monthly
        objectName: "monthlyState"
        onScrollToBottom: (row) => list.positionViewAtIndex(row, ListView.End)
    }

    Item {
        id: bar
        objectName: "monthlyBar"
        anchors.top: parent.top
        anchors.topMargin: ScreenInsets.top
        width: parent.width
        height: monthly.barHeight

        AppImage {
            id: back
            objectName: "backButton"
            anchors.left: parent.left; anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            name: "icon_GoBack"
            color: "black"
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Close")
            Accessible.onPressAction: Navigator.closeScreen(page)
            TapHandler { margin: 12; onTapped: Navigator.closeScreen(page) }
        }
        Text {
            objectName: "monthlyTitle"
            anchors.left: back.right; anchors.leftMargin: 12
            anchors.right: months.left; anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            text: L10n.tr("monthly_prayer")
            font: AppFont.bold(17)
            color: "black"
            elide: Text.ElideRight
        }
        Item {
            id: months
            anchors.right: parent.right; anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: monthRow.implicitWidth
            height: monthRow.implicitHeight
            Row {
                id: monthRow
                // Left to right in every language: earlier month on the left.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                spacing: 10
                AppImage {
                    objectName: "previousMonth"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20
                    name: "icon_GoBack"
                    color: page.theme
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("Previous")
                    Accessible.onPressAction: monthly.changeMonth(-1)
                    TapHandler { margin: 10; onTapped: monthly.changeMonth(-1) }
                }
                Text {
                    objectName: "monthTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: monthly.title
                    font: AppFont.medium(16)
                    color: page.theme
                }
                AppImage {
                    objectName: "nextMonth"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20
                    name: "icon_GoRight"
                    color: page.theme
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("Next")
                    Accessible.onPressAction: monthly.changeMonth(1)
                    TapHandler { margin: 10; onTapped: monthly.changeMonth(1) }
                }
            }
        }
    }

    Rectangle {
        id: header
        objectName: "monthlyHeader"
        anchors.top: bar.bottom
        x: 8; width: parent.width - 16
        height: 40
        radius: 10
        gradient: Gradient {
            GradientStop { position: 0; color: page.theme }
            GradientStop { position: 1; color: Qt.darker(page.theme, 1.25) }
        }
        Row {
            anchors.fill: parent
            Repeater {
                model: ["date", "fajr", "sunrise", "dhuhr", "asr", "maghrib", "isha"]
                Text {
                    width: header.width / 7
                    height: header.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: L10n.tr(modelData)
                    color: "white"
                    font: AppFont.bold(14)
                    // A long name shrinks to its column rather than lose letters.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    maximumLineCount: 1
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "monthlyList"
        anchors.top: header.bottom; anchors.topMargin: 5
        anchors.bottom: parent.bottom; anchors.bottomMargin: ScreenInsets.bottom
        x: 8; width: parent.width - 16
        clip: true
        model: monthly.rows
        // A month is at most 31 rows: all are built at once, so today's row
        // is built (and brought into view) once per month shown.
        cacheBuffer: 31 * monthly.rowHeight
        delegate: Item {
            objectName: "monthlyRow" + index
            required property int index
            required property string dayText
            required property var times
            required property bool isToday
            width: list.width
            height: monthly.rowHeight
            Component.onCompleted: if (isToday) monthly.requestScrollToBottom(index)

            Rectangle {
                objectName: "monthlyCard"
                anchors.fill: parent
                anchors.topMargin: 3; anchors.bottomMargin: 3
                radius: 10
                color: isToday ? page.theme : Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: 7
                        Text {
                            objectName: "monthlyCell" + index
                            width: parent.width / 7
                            height: parent.height
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: index === 0 ? dayText : (times[index - 1] || "")
                            color: isToday ? "white" : "black"
                            font: AppFont.regular(15)
                            // A 12-hour time in a narrow column puts its
                            // AM/PM under the digits; what still does not fit shrinks.
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            fontSizeMode: Text.Fit
                            minimumPixelSize: 12
                            lineHeight: 0.95
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        monthly.start()
        monthly.placed(Device.isPad(Qt.size(page.Window.width, page.Window.height)))
    }
}
