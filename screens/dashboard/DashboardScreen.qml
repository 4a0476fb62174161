import QtQuick
import QtQuick.Controls
import Sumavel

// The dashboard, first tab of the home shell: the card board or the
// Ramadan mode, both drawn from DashboardState.
Rectangle {
    id: screen
    objectName: "dashboardScreen"
    color: AppColors.named("ColorBackground")
    LayoutMirroring.enabled: L10n.isRTL
    LayoutMirroring.childrenInherit: true

    readonly property color theme: Prefs.themeInk

    DashboardState {
        id: dash
        objectName: "dashboardState"
        viewSize: Qt.size(screen.width, screen.height)
        viewItem: screen
        onScreen: screen.visible
    }

    function open(route, args, animated) { AppRoutes.open(screen, route, animated === true, args) }

    Loader {
        id: modeLoader
        objectName: "dashboardMode"
        anchors.fill: parent
        // Taps on a dialog do not reach the cards' handlers below it.
        enabled: !dash.modeDialogShown && !dash.locationAlertShown
        sourceComponent: dash.boardMode ? boardComponent : ramadanComponent
    }

    Component {
        id: boardComponent
        Flickable {
            id: board
            objectName: "dashboardBoard"
            contentWidth: width
            readonly property var m: dash.layout
            contentHeight: m.boardH
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            readonly property real cardW: width - 50
            // Tablets: the cards grow with the screen and their contents with them.
            readonly property real s: m.isPad === true ? m.cardH / 132 : 1

            // header picture
            AppImage {
                objectName: "dashboardHeaderArt"
                x: 0; y: 0; width: board.width; height: board.m.headerImageH
                fit: TintedImage.Cover
                name: dash.headerArt
            }

            // location pill
            Rectangle {
                objectName: "locationPill"
                // Anchored, so that it swaps sides with the button right to left.
                anchors.left: parent.left; anchors.leftMargin: 25
                y: board.m.locationTop; height: board.m.locationH
                width: board.width - 25 - (QuranAISwitch.isDisabled() ? 25 : board.m.aiW + 31)
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.4)
                Row {
                    anchors.fill: parent
                    // Clear of the rounded ends, however tall the pill.
                    anchors.leftMargin: Math.max(12, parent.radius * 0.8); anchors.rightMargin: anchors.leftMargin
                    spacing: 6
                    AppImage { id: pinIcon; name: "icon_pray_location"; width: 16 * board.s; height: 16 * board.s; anchors.verticalCenter: parent.verticalCenter; color: "white" }
                    Text {
                        objectName: "locationLabel"
                        width: parent.width - pinIcon.width - parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: dash.locationLabel
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft // by the pin, mirrored right to left
                        color: "white"
                        font: AppFont.medium(15 * board.s)
                    }
                }
            }

            // assistant button
            AppImage {
                objectName: "assistantButton"
                visible: !QuranAISwitch.isDisabled()
                anchors.right: parent.right; anchors.rightMargin: 25
                y: board.m.aiTop; width: board.m.aiW; height: board.m.aiH
                name: dash.assistantArt
                TapHandler { onTapped: screen.open("quranAI") }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Quran AI")
                Accessible.onPressAction: screen.open("quranAI")
            }

            // prayer times card
            Rectangle {
                id: prayerCard
                objectName: "prayerTimesCard"
                x: 25; y: board.m.prayerTop; width: board.cardW; height: board.m.prayerH
                radius: 16
                color: "white"
                border.color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.15)
                TapHandler { onTapped: dash.openPrayerTimings() }
                Accessible.role: Accessible.Button
                Accessible.name: [dash.nextPrayerLabel, dash.nextTimeText, dash.countdownText].join(", ")
                Accessible.onPressAction: dash.openPrayerTimings()

                Column {
                    id: nextPanel
                    anchors.left: parent.left; anchors.leftMargin: 12
                    // A gap before the rows' icons, which begin where this column ends.
                    y: 14 * board.s; width: prayerCard.width * 0.36 - 12 - 10 * board.s
                    spacing: 6
                    Text {
                        objectName: "nextPrayerLabel"
                        width: parent.width
                        text: dash.nextPrayerLabel
                        color: screen.theme
                        font: AppFont.medium(17 * board.s)
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "nextPrayerTime"
                        width: parent.width
                        text: dash.nextTimeText
                        font: AppFont.bold(30 * board.s)
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        LayoutMirroring.enabled: false
                        horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft
                    }
                    Text {
                        objectName: "countdownText"
                        width: parent.width
                        text: dash.countdownText
                        font: AppFont.regular(15 * board.s)
                        color: "#3D3D3D"
                        LayoutMirroring.enabled: false
                        horizontalAlignment: L10n.isRTL ? Text.AlignRight : Text.AlignLeft
                    }
                }

                Column {
                    anchors.right: parent.right; anchors.rightMargin: 12
                    y: 8 * board.s
                    width: prayerCard.width * 0.64 - 12
                    Repeater {
                        model: 5
                        delegate: Item {
                            objectName: "prayerRow" + index
                            // Five rows share the card on every device.
                            width: parent.width; height: (prayerCard.height - 16 * board.s) / 5
                            readonly property bool isNext: dash.nextRow === index
                            AppImage {
                                id: stateIcon
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14 * board.s; height: 14 * board.s
                                name: dash.rowStates[index]
                                color: screen.theme
                            }
                            Text {
                                anchors.left: stateIcon.right; anchors.leftMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                // Gives way to the time rather than run under it.
                                width: Math.max(0, Math.min(implicitWidth, parent.width - stateIcon.width - 8 - rowTime.implicitWidth - 8))
                                elide: Text.ElideRight
                                text: dash.rowLabels[index] || ""
                                color: parent.isNext ? screen.theme : "black"
                                font: parent.isNext ? AppFont.medium(15 * board.s) : AppFont.regular(15 * board.s)
                            }
                            Text {
                                id: rowTime
                                objectName: "prayerRowTime" + index
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: dash.rowTexts[index] || "-"
                                color: parent.isNext ? screen.theme : "black"
                                font: parent.isNext ? AppFont.medium(15 * board.s) : AppFont.regular(15 * board.s)
                            }
                            AppImage {
                                visible: index < 4
                                anchors.bottom: parent.bottom
                                anchors.left: parent.left; anchors.right: parent.right
                                height: 1
                                fit: TintedImage.Fill
                                name: "Line"
                            }
                        }
                    }
                }
            }

            // calendar card
            Rectangle {
                objectName: "calendarCard"
                x: 25; y: board.m.calendarTop; width: board.cardW; height: board.m.calendarH
                radius: 16
                color: screen.theme
                TapHandler { onTapped: screen.open("islamicCalendar") }
                Accessible.role: Accessible.Button
                Accessible.name: dash.dateText + ", " + dash.hijriText
                Accessible.onPressAction: screen.open("islamicCalendar")
                Column {
                    anchors.fill: parent; anchors.margins: 12 * board.s
                    spacing: 2 * board.s
                    // Full-width lines: their start edge follows the page's direction.
                    Text { objectName: "dateText"; width: parent.width; horizontalAlignment: Text.AlignLeft; text: dash.dateText; color: "white"; font: AppFont.regular(14 * board.s) }
                    Text { objectName: "hijriText"; width: parent.width; horizontalAlignment: Text.AlignLeft; elide: Text.ElideRight; text: dash.hijriText; color: "white"; font: AppFont.bold(22 * board.s) }
                    Row {
                        objectName: "sunLine"
                        spacing: 6
                        // Sunrise first in the reading direction; the line sits
                        // at the start edge.
                        x: L10n.isRTL ? parent.width - width : 0
                        AppImage { name: dash.art.icon_sunrise.name; width: 16 * board.s; height: 16 * board.s; color: dash.art.icon_sunrise.tint }
                        Text {
                            objectName: "sunriseText"
                            text: dash.sunriseLine
                            color: "white"; font: AppFont.regular(13 * board.s)
                        }
                        Rectangle { width: 1 * board.s; height: 16 * board.s; color: "white" }
                        AppImage { name: dash.art.icon_sunset.name; width: 16 * board.s; height: 16 * board.s; color: dash.art.icon_sunset.tint }
                        Text {
                            objectName: "sunsetText"
                            text: dash.sunsetLine
                            color: "white"; font: AppFont.regular(13 * board.s)
                        }
                    }
                }
            }

            // Ramadan countdown card
            Rectangle {
                objectName: "ramadanCard"
                x: 25; y: board.m.countTop; width: board.cardW; height: board.m.countH
                radius: 16
                color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                border.color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.15)
                TapHandler { onTapped: screen.open("ramadanTimings") }
                Accessible.role: Accessible.Button
                Accessible.name: "Ramadan Kareem"
                Accessible.onPressAction: screen.open("ramadanTimings")
                Row {
                    visible: dash.inRamadan
                    anchors.centerIn: parent
                    spacing: 10
                    AppImage { name: dash.art.ramdan_karim_dashboard.name; width: 125 * board.s; height: 50 * board.s; color: dash.art.ramdan_karim_dashboard.tint }
                    Text { text: "Ramadan Kareem"; anchors.verticalCenter: parent.verticalCenter; color: screen.theme; font: AppFont.bold(22 * board.s) }
                }
                Column {
                    visible: !dash.inRamadan
                    anchors.fill: parent; anchors.margins: 10
                    spacing: 4
                    Row {
                        spacing: 6
                        AppImage { name: dash.art.clock.name; width: 18 * board.s; height: 18 * board.s; color: dash.art.clock.tint }
                        Text { text: L10n.tr("ramadan_countdown"); color: screen.theme; font: AppFont.medium(15 * board.s) }
                    }
                    Row {
                        id: countsRow
                        objectName: "ramadanCounts"
                        // Counts run left to right in every language; type
                        // size and gaps are fitted to the width by the state.
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        width: parent.width
                        readonly property var fit: dash.countLayout
                        readonly property font countFont: fit.bold ? AppFont.bold(fit.size) : AppFont.regular(fit.size)
                        spacing: fit.gap
                        Binding { target: dash; property: "countArea"; value: countsRow.width }
                        Repeater {
                            model: 7
                            delegate: Item {
                                readonly property int count: Math.floor(index / 2)
                                readonly property bool colon: index % 2 === 1
                                // As wide as its count; the unit is centred under it.
                                width: value.implicitWidth
                                height: value.implicitHeight + (colon ? 0 : unit.implicitHeight)
                                Text {
                                    id: value
                                    objectName: parent.colon ? "" : "ramadanCount" + parent.count
                                    text: parent.colon ? ":" : (dash.ramadanCounts[parent.count] || "00")
                                    font: countsRow.countFont
                                }
                                Text {
                                    id: unit
                                    visible: !parent.colon
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: value.implicitHeight
                                    text: dash.ramadanUnits[parent.count]
                                    color: "grey"; font: AppFont.regular(12 * board.s)
                                }
                            }
                        }
                    }
                }
            }

            // Quran and duas
            Repeater {
                model: [
                    { route: "quran", image: "icon_quran", label: "quran", left: true },
                    { route: "dua", image: "icon_dua", label: "duas", left: false }
                ]
                delegate: Rectangle {
                    objectName: "card_" + modelData.route
                    x: modelData.left ? 25 : 25 + board.cardW * 0.52
                    y: board.m.quranTop; width: board.cardW * 0.48; height: board.m.cardH
                    radius: 16
                    color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                    TapHandler { onTapped: screen.open(modelData.route) }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr(modelData.label)
                    Accessible.onPressAction: screen.open(modelData.route)
                    AppImage { anchors.centerIn: parent; anchors.verticalCenterOffset: -14 * board.s; name: dash.art[modelData.image].name; width: 56 * board.s; height: 56 * board.s; color: dash.art[modelData.image].tint }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 14 * board.s; text: L10n.tr(modelData.label); font: AppFont.medium(16 * board.s) }
                }
            }

            // Qibla card
            Rectangle {
                objectName: "qiblaCard"
                x: 25; y: board.m.qiblaTop; width: board.cardW; height: board.m.cardH
                radius: 16
                color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                TapHandler { onTapped: screen.open("qibla") }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Qibla Compass")
                Accessible.onPressAction: screen.open("qibla")
                Column {
                    anchors.left: parent.left; anchors.leftMargin: 16; y: 16 * board.s; width: parent.width - 130 * board.s
                    spacing: 6
                    // Both lines start at the reading side, whatever script their text is in.
                    Text { text: L10n.tr("Qibla Compass"); font: AppFont.bold(18 * board.s); elide: Text.ElideRight; width: parent.width; horizontalAlignment: Text.AlignLeft }
                    Text { objectName: "qiblaText"; text: dash.qiblaText; font: AppFont.regular(13 * board.s); wrapMode: Text.WordWrap; width: parent.width; color: "#3D3D3D"; horizontalAlignment: Text.AlignLeft }
                }
                SmoothRotation {
                    objectName: "qiblaArrow"
                    anchors.right: parent.right; anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 90 * board.s; height: 90 * board.s
                    angle: dash.qiblaAngle
                    AppImage { anchors.fill: parent; name: dash.art.icon_qibla.name }
                }
            }

            // tasbih card
            Rectangle {
                objectName: "tasbihCard"
                x: 25; y: board.m.tasbihTop; width: board.cardW; height: board.m.cardH
                radius: 16
                color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                TapHandler { onTapped: screen.open("tasbih") }
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("tasbih")
                Accessible.onPressAction: screen.open("tasbih")
                Text { anchors.left: parent.left; anchors.leftMargin: 16; anchors.verticalCenter: parent.verticalCenter; text: L10n.tr("tasbih"); font: AppFont.bold(20 * board.s) }
                AppImage { anchors.centerIn: parent; width: 100 * board.s; height: 100 * board.s; name: dash.art.icon_tasbih.name; color: dash.art.icon_tasbih.tint }
                AppImage { objectName: "tasbihChevron"; anchors.right: parent.right; anchors.rightMargin: 16; anchors.verticalCenter: parent.verticalCenter; width: 18 * board.s; height: 18 * board.s; directional: true; name: dash.art.icon_right.name; color: dash.art.icon_right.tint }
            }

            // wudu and salah
            Repeater {
                model: [
                    { route: "wudu", image: "wudu", label: "Wudu", left: true },
                    { route: "salah", image: "salah", label: "Salah", left: false }
                ]
                delegate: Rectangle {
                    objectName: "card_" + modelData.route
                    x: modelData.left ? 25 : 25 + board.cardW * 0.52
                    y: board.m.wuduTop; width: board.cardW * 0.48; height: board.m.wuduH
                    radius: 16
                    color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                    TapHandler { onTapped: screen.open(modelData.route) }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr(modelData.label)
                    Accessible.onPressAction: screen.open(modelData.route)
                    Row {
                        anchors.centerIn: parent
                        spacing: 10
                        AppImage { name: dash.art[modelData.image].name; width: 40 * board.s; height: 40 * board.s; color: dash.art[modelData.image].tint }
                        Text { anchors.verticalCenter: parent.verticalCenter; text: L10n.tr(modelData.label); font: AppFont.medium(16 * board.s) }
                    }
                }
            }

            Text {
                x: 25; y: board.m.pillarTitleTop; height: board.m.pillarTitleH
                text: L10n.tr("Five Pillars of Islam")
                font: AppFont.bold(18 * board.s)
            }

            ListView {
                objectName: "pillarTiles"
                x: 25; y: board.m.pillarsTop; width: board.cardW; height: board.m.pillarsH
                orientation: ListView.Horizontal
                spacing: 10
                clip: true
                model: [
                    { image: "faith", label: "Faith" }, { image: "salah", label: "Salah" },
                    { image: "fasting", label: "Fasting" }, { image: "charity", label: "Charity" },
                    { image: "hajj", label: "Hajj" }
                ]
                delegate: Rectangle {
                    objectName: "pillarTile" + index
                    width: 90 * board.s; height: ListView.view.height
                    radius: 14
                    color: Qt.rgba(screen.theme.r, screen.theme.g, screen.theme.b, 0.05)
                    TapHandler { onTapped: screen.open("pillars", index, true) }
                    Accessible.role: Accessible.Button
                    Accessible.name: L10n.tr(modelData.label)
                    Accessible.onPressAction: screen.open("pillars", index, true)
                    AppImage { anchors.horizontalCenter: parent.horizontalCenter; y: 12; width: 54 * board.s; height: 54 * board.s; name: dash.art[modelData.image].name; color: dash.art[modelData.image].tint }
                    Text { anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 8; width: parent.width - 8; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight; text: L10n.tr(modelData.label); font: AppFont.medium(13 * board.s) }
                }
            }
        }
    }

    Component {
        id: ramadanComponent
        AppScaffold {
            objectName: "ramadanMode"
            title: dash.ramadanTitle
            largeTitle: true
            showBack: false
            actions: [
                AppBarButton {
                    visible: !QuranAISwitch.isDisabled()
                    size: 30
                    name: dash.assistantBarIcon
                    label: L10n.tr("Quran AI")
                    color: dash.iconTint
                    onPressed: screen.open("quranAI")
                },
                AppBarButton {
                    objectName: "displayModeButton"
                    size: 30
                    name: "exchangeView_icon"
                    label: L10n.tr("Switch Mode")
                    color: screen.theme
                    onPressed: dash.openModeDialog()
                }
            ]
            Column {
                width: parent ? parent.width : 0
                spacing: 16
                RamadanModeHeader {
                    width: parent.width
                    pad: dash.layout.isPad === true
                    prayerName: dash.nextPrayerLabel
                    prayerTime: dash.nextTimeText
                    remaining: dash.countdownText
                    inRamadan: dash.inRamadan
                    counts: dash.ramadanCounts
                    onPrayerTap: dash.openPrayerTimings()
                    onCountdownTap: screen.open("ramadanTimings")
                }
                DashboardBannerCell {
                    title: L10n.tr("ramadan_wishes")
                    text: dash.wishText
                    onTap: screen.open("ramadanWishes")
                    onShare: dash.shareWish(text)
                }
                DashboardBannerCell {
                    title: L10n.tr("tasbih")
                    text: "Tasbih is a form of dhikr that involves the repetitive utterances of short sentences in the praise and glorification of Allah, in Islam. To keep track of counting either the phalanges of the right hand or a misbaha is used."
                    image: "tasbih_banner"
                    onTap: screen.open("tasbih")
                    onShare: dash.shareWish(text)
                }
                DashboardBannerCell {
                    title: L10n.tr("zakat_calculator")
                    text: "Zakat is one of the Pillar of Islam and a way to purify your wealth for the will of Allah. Zakat Calculator provides option to calculate your zakat due by entering the sums of your zakatable assets."
                    image: "zakat_calculator_banner"
                    onTap: screen.open("zakat")
                    onShare: dash.shareWish(text)
                }
            }
        }
    }

    DisplayModeDialog {
        dashboard: dash
    }

    // Location access refused: the system-style alert (texts not translated),
    // over the whole window.
    OverlayDialog {
        objectName: "locationAlert"
        shown: dash.locationAlertShown
        veil: "#66000000"
        // The keyboard's Back (Escape, Alt+Left, Backspace) and a tap
        // outside answer it as its Cancel does, as every dialog's do.
        onOutsideTapped: dash.closeLocationAlert(false)
        AlertBox {
            anchors.centerIn: parent
            title: "Sumavel"
            message: "We need access to your location for qibla compass. Please enable location permissions in Settings."
            buttons: ["Ok", "Cancel"]
            buttonNames: ["locationAlertOk", "locationAlertCancel"]
            preferred: 0
            onChosen: (index) => dash.closeLocationAlert(index === 0)
        }
    }

    // The announcement card: no barrier, the dashboard stays usable around it.
    OfferPopup {
        anchors.fill: parent
        visible: dash.offerShown
        title: dash.offerTitle
        subtitle: dash.offerSubtitle
        description: dash.offerDescription
        buttonText: "OK"
        onButton: dash.offerButton()
        onClose: dash.closeOffer()
    }

    Component.onCompleted: dash.viewLoaded()
}
