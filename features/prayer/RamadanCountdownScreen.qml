import QtQuick
import QtQuick.Controls
import Sumavel

// Days, hours, minutes and seconds to the first day of Ramadan over the
// countdown picture; the Ramadan greeting art once it has begun.
AppScaffold {
    id: page
    objectName: "ramadanCountdownScreen"
    title: L10n.tr("ramadan_countdown")
    backgroundColor: AppColors.named("ColorBackground")

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(width, height))

    RamadanCountdownState { id: countdown; objectName: "ramadanCountdownState" }

    Item {
        id: body
        anchors.fill: parent

        AppImage {
            anchors.fill: parent
            name: "bg_Ramadan_Countdown"
            fit: TintedImage.Cover
        }

        Row {
            id: circles
            objectName: "countdownCircles"
            visible: !countdown.showingArt
            anchors.centerIn: parent
            LayoutMirroring.enabled: L10n.isRTL
            readonly property real cell: (body.width - 32) / 4
            Repeater {
                model: [
                    { value: countdown.days, label: "days" },
                    { value: countdown.hours, label: "hours" },
                    { value: countdown.minutes, label: "mins" },
                    { value: countdown.seconds, label: "secs" }
                ]
                Item {
                    width: circles.cell
                    height: circles.cell
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 5
                        radius: width / 2
                        color: "white"
                        border.width: 2
                        border.color: page.theme
                        Column {
                            anchors.centerIn: parent
                            Text {
                                objectName: "countdownValue" + index
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.value
                                color: page.theme
                                font: AppFont.bold(page.pad ? 34 : 24)
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: L10n.tr(modelData.label)
                                color: page.theme
                                font: AppFont.medium(page.pad ? 26 : 14)
                            }
                        }
                    }
                }
            }
        }

        Column {
            objectName: "ramadanArt"
            visible: countdown.showingArt
            anchors.fill: parent
            AppImage {
                width: parent.width
                height: parent.height / 2
                name: "ramdan_karim"
                color: "white"
                alignment: Qt.AlignHCenter | Qt.AlignBottom
            }
            AppImage {
                width: parent.width
                height: parent.height / 2
                name: "ramdan_karim_arbi"
                alignment: Qt.AlignHCenter | Qt.AlignTop
            }
        }
    }

    Component.onCompleted: countdown.start()
}
