import QtQuick
import QtQuick.Controls
import Sumavel

// The month of Ramadan, a row per day with suhoor and iftar; the bar
// button shares the table as a PDF file.
AppScaffold {
    id: page
    objectName: "ramadanTimingsScreen"
    title: ramadan.title
    backgroundColor: AppColors.named("ColorBackground")
    LayoutMirroring.enabled: L10n.isRTL
    LayoutMirroring.childrenInherit: true

    readonly property color theme: Prefs.themeInk
    readonly property color tint05: Qt.rgba(theme.r, theme.g, theme.b, 0.05)
    readonly property color tint15: Qt.rgba(theme.r, theme.g, theme.b, 0.15)

    actions: [
        AppBarButton {
            objectName: "sharePdfButton"
            name: "sharePDF"
            label: L10n.tr("Share")
            size: 20
            onPressed: ramadan.share(page)
        }
    ]

    RamadanTimingsState { id: ramadan; objectName: "ramadanTimingsState" }

    ListView {
        id: list
        objectName: "ramadanList"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        anchors.leftMargin: 16; anchors.rightMargin: 16
        spacing: 10
        model: ramadan.days
        header: Item {
            width: list.width
            height: 75 + 16
            Rectangle {
                objectName: "ramadanHeader"
                y: 6
                width: parent.width
                height: 75
                radius: 15
                gradient: Gradient {
                    GradientStop { position: 0; color: page.theme }
                    GradientStop { position: 1; color: Qt.darker(page.theme, 1.25) }
                }
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: [
                            { image: "icon_Ramadan", size: 23, white: true, label: "ramadan" },
                            { image: "Icon_Date", size: 23, white: true, label: "date" },
                            { image: "icon_shuhar", size: 26, white: false, label: "suhoor_time" },
                            { image: "icon_iftar", size: 26, white: false, label: "iftar_time" }
                        ]
                        Column {
                            width: parent.width / 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            AppImage {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: modelData.size; height: modelData.size
                                name: modelData.image
                                color: modelData.white ? "white" : undefined
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: L10n.tr(modelData.label)
                                color: "white"
                                font: AppFont.medium(12)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }
        }
        delegate: Rectangle {
            objectName: "ramadanRow" + index
            required property int index
            required property string day
            required property string date
            required property string weekday
            required property string suhoor
            required property string iftar
            required property bool isToday
            readonly property color ink: isToday ? "white" : "black"
            width: list.width
            height: 85
            radius: 15
            color: isToday ? page.theme : page.tint05
            border.width: 1
            border.color: page.tint15
            Row {
                anchors.fill: parent
                Text {
                    objectName: "ramadanDay"
                    width: parent.width / 4; height: parent.height
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    text: day; color: ink; font: AppFont.bold(22)
                }
                Column {
                    width: parent.width / 4
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "ramadanDate"
                        width: parent.width; horizontalAlignment: Text.AlignHCenter
                        text: date; color: ink; font: AppFont.regular(17); elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width; horizontalAlignment: Text.AlignHCenter
                        text: weekday; color: ink; font: AppFont.regular(17); elide: Text.ElideRight
                    }
                }
                Text {
                    objectName: "ramadanSuhoor"
                    width: parent.width / 4; height: parent.height
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    LayoutMirroring.enabled: false
                    text: suhoor; color: ink; font: AppFont.regular(16); elide: Text.ElideRight; maximumLineCount: 1
                }
                Text {
                    objectName: "ramadanIftar"
                    width: parent.width / 4; height: parent.height
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                    LayoutMirroring.enabled: false
                    text: iftar; color: ink; font: AppFont.regular(17); elide: Text.ElideRight; maximumLineCount: 1
                }
            }
        }
        footer: Text {
            objectName: "ramadanNote"
            width: list.width
            topPadding: 16; bottomPadding: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: L10n.tr("some_dates_may_vary_slightly_determined_by_the_lunar_calendar")
            color: "#555555"
            font: AppFont.system(17)
        }
    }

    // While the PDF is made: an activity indicator with how far it is;
    // touches do not pass through.
    Rectangle {
        objectName: "pdfExportOverlay"
        visible: ramadan.sharing
        anchors.fill: parent
        z: 1000
        color: Qt.rgba(0, 0, 0, 0.2)
        MouseArea { anchors.fill: parent; preventStealing: true }
        Rectangle {
            anchors.centerIn: parent
            width: 100; height: 100; radius: 10
            color: "white"
            BusyIndicator {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -10
                running: ramadan.sharing
                width: 32; height: 32
            }
            Text {
                objectName: "pdfExportProgress"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                text: ramadan.exportProgress
                font: AppFont.system(13)
                color: "#555555"
            }
        }
    }

    Component.onCompleted: ramadan.start()
}
