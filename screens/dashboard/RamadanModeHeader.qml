import QtQuick
import Sumavel

// The Ramadan mode's header: the next prayer over "dashboard_prayer", and
// the Ramadan countdown (or the "ramdan_karim" greeting inside Ramadan).
Column {
    id: header
    property string prayerName
    property string prayerTime
    property string remaining
    property bool inRamadan: false
    property var counts: ["00", "00", "00", "00"]
    signal prayerTap()
    signal countdownTap()

    // The screen's device class (set by the dashboard), not this header's size.
    property bool pad: false
    readonly property real textScale: pad ? 2 : 1
    readonly property color theme: Prefs.themeInk
    spacing: 16

    Rectangle {
        objectName: "ramadanPrayerPanel"
        x: 16; width: header.width - 32
        height: header.width * (header.pad ? 0.42 : 0.51)
        radius: 16
        color: header.theme
        clip: true
        AppImage { anchors.fill: parent; name: "dashboard_prayer"; fit: TintedImage.Cover; opacity: 0.3 }
        Accessible.role: Accessible.Button
        Accessible.name: header.prayerName
        Accessible.onPressAction: header.prayerTap()
        TapHandler { onTapped: header.prayerTap() }
        // The picture (390 by 200, covering the panel) has its crescent near
        // its top right corner, ending 70 points down: left to right, where
        // the texts share its side, they start below it.
        readonly property real artScale: Math.max(width / 390, height / 200)
        readonly property real crescentBottom: (height - 200 * artScale) / 2 + 70 * artScale
        // Name, time and countdown share one edge, mirrored with the page.
        Column {
            objectName: "ramadanPrayerTexts"
            anchors.right: parent.right; anchors.rightMargin: 16
            anchors.top: parent.top
            anchors.topMargin: header.LayoutMirroring.enabled ? 16 : Math.max(16, parent.crescentBottom + 6)
            Text { anchors.right: parent.right; text: header.prayerName; color: "white"; font: AppFont.medium(20 * header.textScale) }
            Text { anchors.right: parent.right; text: header.prayerTime; color: "white"; font: AppFont.bold(32 * header.textScale) }
        }
        Text {
            objectName: "ramadanRemaining"
            anchors.right: parent.right; anchors.rightMargin: 16
            anchors.bottom: parent.bottom; anchors.bottomMargin: 14
            text: header.remaining; color: "white"; font: AppFont.medium(20 * header.textScale)
        }
    }

    Item {
        objectName: "ramadanCountdownPanel"
        x: 16; width: header.width - 32
        height: header.inRamadan ? 120 : title.height + 12 + boxes.height
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr("ramadan_countdown")
        Accessible.onPressAction: header.countdownTap()
        TapHandler { onTapped: header.countdownTap() }
        AppImage {
            visible: header.inRamadan
            anchors.fill: parent
            name: "ramdan_karim"
            color: header.theme
        }
        Item {
            visible: !header.inRamadan
            anchors.fill: parent
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: title.verticalCenter
                width: title.implicitWidth + 70; height: 1
                color: header.theme
            }
            Text {
                id: title
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 6; rightPadding: 6
                text: L10n.tr("ramadan_countdown")
                font: AppFont.medium(16 * header.textScale)
                Rectangle { anchors.fill: parent; color: AppColors.named("ColorBackground"); z: -1 }
            }
            Row {
                id: boxes
                anchors.top: title.bottom; anchors.topMargin: 12
                width: parent.width; height: width * 70 / 311
                spacing: 8
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Repeater {
                    model: 4
                    delegate: Rectangle {
                        width: (boxes.width - 24) / 4; height: boxes.height
                        radius: 10
                        color: Qt.rgba(header.theme.r, header.theme.g, header.theme.b, 0.05)
                        Column {
                            anchors.centerIn: parent
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: header.counts[index] || "00"; font: AppFont.bold(22 * header.textScale) }
                            Text { anchors.horizontalCenter: parent.horizontalCenter; text: L10n.tr(["days", "hours", "mins", "secs"][index]); color: "grey"; font: AppFont.regular(12 * header.textScale) }
                        }
                    }
                }
            }
        }
    }
}
