import QtQuick
import QtQuick.Controls
import Sumavel

// The Hijri month view and the seven Muslim holidays of the selected day's
// Hijri year, each with its Gregorian date and an encyclopedia page.
AppScaffold {
    id: page
    objectName: "islamicCalendarScreen"
    title: L10n.tr("islamic_calendar")
    backgroundColor: AppColors.named("ColorBackground")

    readonly property color theme: Prefs.themeInk
    readonly property color tint05: Qt.rgba(theme.r, theme.g, theme.b, 0.05)
    readonly property color tint15: Qt.rgba(theme.r, theme.g, theme.b, 0.15)
    readonly property bool rtl: L10n.currentCode === "ar" || L10n.currentCode === "ur"

    IslamicCalendarState { id: calendar; objectName: "islamicCalendarState" }

    ListView {
        id: list
        objectName: "holidayList"
        anchors.fill: parent
        anchors.leftMargin: 16; anchors.rightMargin: 16
        spacing: 10
        model: calendar.holidays
        header: Column {
            width: list.width
            spacing: 10
            Item { width: 1; height: 6 }
            Rectangle {
                width: parent.width
                height: 380
                radius: 15
                color: page.tint05
                border.width: 1
                border.color: page.tint15
                HPCalendarView {
                    objectName: "calendarView"
                    anchors.fill: parent
                    anchors.margins: 6
                    controller: calendar.controller
                }
            }
            Text {
                objectName: "holidaysHeading"
                width: parent.width
                horizontalAlignment: Text.AlignLeft // the reading side: mirrored right to left
                text: L10n.tr("muslim_holidays")
                color: "black"
                font: AppFont.bold(18)
            }
            Rectangle { width: parent.width; height: 1; color: page.tint15 }
            Item { width: 1; height: 2 }
        }
        delegate: Rectangle {
            objectName: "holidayRow" + index
            required property int index
            required property string title
            required property string hijriText
            required property string gregorianText
            width: list.width
            height: 70
            radius: 12
            color: page.tint05
            border.width: 1
            border.color: page.tint15
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true

            Column {
                anchors.left: parent.left; anchors.leftMargin: 14
                anchors.right: trailing.left; anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "holidayTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft // the reading side: mirrored right to left
                    text: title; color: page.theme; font: AppFont.medium(17); elide: Text.ElideRight
                }
                Text {
                    objectName: "holidayHijri"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft // the reading side: mirrored right to left
                    text: hijriText; color: "#3D3D3D"; font: AppFont.regular(15); elide: Text.ElideRight
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right; anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    objectName: "holidayGregorian"
                    anchors.verticalCenter: parent.verticalCenter
                    text: gregorianText; color: "#3D3D3D"; font: AppFont.regular(15)
                }
                Item {
                    objectName: "holidayInfo"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32; height: 44
                    AppImage { anchors.centerIn: parent; width: 22; height: 22; name: "info"; color: page.theme }
                    TapHandler { onTapped: calendar.openInfo(page, index) }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr("info")
                    Accessible.onPressAction: calendar.openInfo(page, index)
                }
            }
        }
    }

    Component.onCompleted: calendar.start()
}
