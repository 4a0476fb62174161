import QtQuick
import QtQuick.Controls
import Sumavel

// The day's five prayer times with the next prayer's banner and countdown,
// the place, the dates, and a switch per prayer for its athan sound.
AppScaffold {
    id: page
    objectName: "prayerTimingsScreen"
    title: L10n.tr("prayer_time")
    backgroundColor: AppColors.named("ColorBackground")
    LayoutMirroring.enabled: L10n.isRTL
    LayoutMirroring.childrenInherit: true

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))

    actions: [
        AppBarButton {
            objectName: "monthlyButton"
            name: "icon_monthly_prayer"
            label: L10n.tr("monthly_prayer")
            size: 25
            color: "black"
            onPressed: AppRoutes.open(page, "monthlyPrayerTimings", true)
        }
    ]

    PrayerTimingsState { id: timings; objectName: "prayerTimingsState" }

    ListView {
        id: list
        anchors.fill: parent
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: 5
        header: Column {
            width: list.width
            spacing: 14
            Item { width: 1; height: 6 }
            Item {
                objectName: "bannerArea"
                x: 16; width: parent.width - 32
                height: page.pad ? 300 : width * 24 / 39
                AppImage {
                    anchors.fill: parent
                    name: timings.banner
                    fit: TintedImage.Cover
                }
                Rectangle {
                    objectName: "addressPill"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    height: 30
                    width: Math.min(parent.width - 40, pillRow.implicitWidth + 24)
                    radius: height / 3
                    color: Qt.rgba(0, 0, 0, 0.6) // dark enough for white text over any banner
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 6
                        AppImage { name: "icon_pray_location"; width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            objectName: "addressText"
                            visible: timings.address !== ""
                            text: timings.address
                            color: AppColors.named("ColorBackground")
                            font: AppFont.regular(14)
                        }
                    }
                }
                Rectangle {
                    anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom
                    height: 86
                    color: Qt.rgba(0, 0, 0, 0.55) // dark enough for white text over any banner
                    Column {
                        anchors.left: parent.left; anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text { objectName: "bannerNextLabel"; text: timings.nextLabel; color: "white"; font: AppFont.medium(17); elide: Text.ElideRight }
                        Text { objectName: "bannerNextTime"; text: timings.nextTime; color: "white"; font: AppFont.bold(26); LayoutMirroring.enabled: false }
                    }
                    Text {
                        objectName: "bannerCountdown"
                        anchors.right: parent.right; anchors.rightMargin: 16
                        anchors.bottom: parent.bottom; anchors.bottomMargin: 12
                        text: timings.countdown; color: "white"; font: AppFont.medium(17)
                    }
                }
            }
            Text {
                objectName: "dateHeader"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: timings.header
                color: page.theme
                font: AppFont.medium(16)
            }
            Item { width: 1; height: 2 }
        }
        delegate: Rectangle {
            id: rowCard
            objectName: "prayerRow" + index
            readonly property bool isNext: index === timings.nextIndex
            readonly property color ink: isNext ? page.theme : "#3D3D3D"
            x: 16; width: list.width - 32
            height: page.pad ? 80 : 60
            radius: 15
            color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
            border.width: 1
            border.color: isNext ? page.theme : Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)
            readonly property int fontSize: page.pad ? 21 : 16
            readonly property font rowFont: isNext && timings.shownDayIsToday ? AppFont.bold(fontSize) : AppFont.regular(fontSize)

            Row {
                anchors.left: parent.left; anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                AppImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18; height: 18
                    name: timings.rowIcons[index]
                    color: page.theme
                }
                Text {
                    objectName: "prayerName" + index
                    anchors.verticalCenter: parent.verticalCenter
                    // Gives way to the time: cut with an ellipsis rather than run under it.
                    width: Math.max(0, Math.min(implicitWidth, rowCard.width - (14 + 24 + 12 + time.width) - (14 + 18 + 26 + 2 * 10) - 12))
                    elide: Text.ElideRight
                    text: timings.prayerLabels[index] || ""; color: ink; font: rowFont
                }
                AppImage { anchors.verticalCenter: parent.verticalCenter; width: 26; height: 26; name: timings.rowArts[index] }
            }
            Text {
                id: time
                objectName: "prayerTime" + index
                anchors.right: sound.left; anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                // As wide as the time ("03:09 PM" included): mirrored with the
                // row, it stands at the left edge in Arabic and Urdu.
                width: implicitWidth
                text: timings.table[index] || ""
                color: ink; font: rowFont
            }
            AppImage {
                id: sound
                objectName: "soundButton" + index
                anchors.right: parent.right; anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 24; height: 24
                name: timings.soundIcons[index]
                color: parent.isNext ? page.theme : "#3D3D3D"
                TapHandler { onTapped: timings.clickSound(index) }
                Accessible.role: Accessible.Button
                Accessible.name: (timings.prayerLabels[index] || "") + ", " + L10n.tr("alarm_Sound")
                Accessible.onPressAction: timings.clickSound(index)
            }
        }
    }

    // Back from the monthly timetable: times and visit again.
    StackView.onDeactivated: timings.pageDeactivated()
    StackView.onActivated: timings.pageActivated()

    Component.onCompleted: { timings.start(); timings.precacheBanners(page) }
}
