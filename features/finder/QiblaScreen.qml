import QtQuick
import Sumavel

// The Qibla compass: a theme-coloured disc with the ring, the dial turning
// with the magnetic heading and the needle pointing at the Kaaba, with the
// device's angle to the Qibla above and the bearing and distance below (to
// the right in the wide layout). Everything shown comes from QiblaState.
AppScaffold {
    id: page
    objectName: "qiblaScreen"

    readonly property size screenSize: Qt.size(Window.width, Window.height)
    readonly property bool pad: Device.isPad(screenSize)
    readonly property bool wide: Device.isDuoLandscape(screenSize)

    QiblaState {
        id: qibla
        screen: page
    }

    title: L10n.tr("qibla_compass")
    backgroundColor: AppColors.background
    Component.onCompleted: qibla.start()

    Item {
        id: area
        anchors.fill: parent

        readonly property real compass: page.wide ? Math.min(height + 10, 0.6 * width)
                                                  : Math.max(0, Math.min(width, height - 234))
        readonly property real centreX: page.wide ? compass / 2 : width / 2
        readonly property real centreY: height / 2

        Rectangle {
            id: disc
            objectName: "qiblaDisc"
            width: Math.max(0, area.compass - 50)
            height: width
            radius: width / 2
            x: area.centreX - width / 2
            y: area.centreY - height / 2
            color: Prefs.themeInk
        }

        AppImage {
            objectName: "qiblaRing"
            width: Math.max(0, area.compass - 70)
            height: width
            x: area.centreX - width / 2
            y: area.centreY - height / 2
            name: "compassRing"
        }

        SmoothRotation {
            objectName: "qiblaDial"
            width: Math.max(0, area.compass - 30)
            height: width
            x: area.centreX - width / 2
            y: area.centreY - height / 2
            angle: qibla.dialAngle
            AppImage { width: parent.width; height: parent.height; name: "compassBg" }
        }

        SmoothRotation {
            id: needle
            objectName: "qiblaNeedle"
            height: 0.551724 * Math.max(0, area.compass - 30)
            width: height + (page.pad ? 220 : 90)
            x: area.centreX - width / 2
            y: area.centreY - height / 2
            angle: qibla.needleAngle
            AppImage { width: parent.width; height: parent.height; name: "neddle" }
        }

        // Normal layout: the device angle above the disc, the bearing and
        // the distance below it.
        Text {
            objectName: "qiblaDeviceAngle"
            visible: !page.wide
            x: 10
            y: 20
            width: area.width - 20
            height: Math.max(0, disc.y - 20)
            text: qibla.deviceAngleText
            font: AppFont.light(20)
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }

        Row {
            id: angleRow
            visible: !page.wide
            anchors.horizontalCenter: parent.horizontalCenter
            y: disc.y + disc.height
            height: 40
            spacing: 4
            Text {
                objectName: "qiblaAngleLabel"
                width: Math.min(implicitWidth, area.width - valueText.implicitWidth - 44)
                height: parent.height
                text: qibla.qiblaLabel
                font: AppFont.light(18)
                color: "black"
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            Text {
                id: valueText
                objectName: "qiblaAngleValue"
                height: parent.height
                text: qibla.qiblaValue
                font: AppFont.medium(19)
                color: "black"
                verticalAlignment: Text.AlignVCenter
            }
        }

        Text {
            objectName: "qiblaDistance"
            visible: !page.wide
            x: 10
            y: angleRow.y + angleRow.height
            width: area.width - 20
            text: qibla.distanceText
            font: AppFont.light(19)
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        // Wide layout: the three texts in a column right of the compass.
        Column {
            visible: page.wide
            x: area.compass
            width: Math.max(0, area.width - area.compass - 20)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
            Text {
                objectName: "qiblaWideDeviceAngle"
                width: parent.width
                text: qibla.deviceAngleText
                font: AppFont.light(20)
                color: "black"
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 30 }
            Row {
                width: parent.width
                Text {
                    width: Math.min(implicitWidth, parent.width - wideValue.implicitWidth)
                    text: qibla.qiblaLabel + " "
                    font: AppFont.light(18)
                    color: "black"
                    elide: Text.ElideRight
                }
                Text {
                    id: wideValue
                    text: qibla.qiblaValue
                    font: AppFont.medium(19)
                    color: "black"
                }
            }
            Item { width: 1; height: 15 }
            Text {
                width: parent.width
                text: qibla.distanceText
                font: AppFont.light(19)
                color: "black"
                wrapMode: Text.WordWrap
            }
        }
    }
}
