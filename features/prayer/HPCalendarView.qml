import QtQuick
import Sumavel

// One Hijri month as a grid of weeks (Sunday first), drawn from its
// controller: arrows to the previous and next month, the selected day's
// Hijri and Gregorian dates, today and the selected day in the theme
// colour, and a dot under the Muslim holidays. Always left to right.
Item {
    id: view

    property HPCalendarController controller
    readonly property color theme: Prefs.themeInk

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Item {
        id: head
        width: parent.width
        height: 60

        Item {
            id: previousArea
            objectName: "calendarPrevious"
            width: 50; height: 60
            AppImage { anchors.centerIn: parent; width: 25; height: 25; name: "icon_GoBack"; color: "black" }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Previous")
            Accessible.onPressAction: view.controller.previous()
            TapHandler { onTapped: view.controller.previous() }
        }
        // Between the arrows' pictures; a long date shrinks to fit whole.
        Column {
            x: 42
            width: parent.width - 2 * 42
            topPadding: 10
            Text {
                objectName: "calendarHijriLabel"
                width: parent.width; height: 25
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                text: view.controller ? view.controller.hijriLabel : ""
                color: "#555555"; font: AppFont.medium(18)
                fontSizeMode: Text.HorizontalFit; minimumPixelSize: 12
            }
            Text {
                objectName: "calendarGregorianLabel"
                width: parent.width; height: 25
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                text: view.controller ? view.controller.gregorianLabel : ""
                color: "#555555"; font: AppFont.regular(18)
                fontSizeMode: Text.HorizontalFit; minimumPixelSize: 12
            }
        }
        Item {
            objectName: "calendarNext"
            anchors.right: parent.right
            width: 50; height: 60
            AppImage { anchors.centerIn: parent; width: 25; height: 25; name: "icon_GoRe"; color: "black" }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Next")
            Accessible.onPressAction: view.controller.next()
            TapHandler { onTapped: view.controller.next() }
        }
    }

    Row {
        objectName: "calendarWeekdays"
        y: 70
        height: 28
        spacing: 1
        Repeater {
            model: ["S", "M", "T", "W", "T", "F", "S"]
            Text {
                width: (view.width - 6) / 7
                height: 28
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                text: modelData
                color: "black"
                font.family: "Roboto"; font.weight: Font.Medium; font.pixelSize: 17
            }
        }
    }

    Item {
        id: grid
        objectName: "calendarGrid"
        y: 98
        width: parent.width
        height: parent.height - 98
        clip: true
        readonly property int rows: view.controller ? view.controller.rowCount : 0
        readonly property real cw: view.width / 7 - 1
        readonly property real ch: rows > 0 ? (view.height - 100) / rows : 0
        readonly property real step: cw + (view.width - 7 * cw) / 6

        Repeater {
            model: grid.rows > 0 && view.controller ? view.controller.cells : null
            Item {
                objectName: "calendarCell" + index
                required property int index
                required property string dayText
                required property bool highlighted
                required property bool holiday
                x: (index % 7) * grid.step
                y: Math.floor(index / 7) * grid.ch
                width: grid.cw
                height: grid.ch
                Rectangle {
                    anchors.centerIn: parent
                    // Wide enough that the day's number lies wholly on it.
                    width: 32; height: 32
                    radius: 16
                    color: highlighted ? view.theme : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: dayText
                        color: highlighted ? "white" : "black"
                        font: AppFont.regular(17)
                        wrapMode: Text.NoWrap
                    }
                }
                Rectangle {
                    objectName: "holidayDot"
                    visible: holiday
                    x: (parent.width - 4) / 2
                    y: parent.height / 2 + 18 - 2
                    width: 4; height: 4; radius: 2
                    color: view.theme
                }
                // Cells outside the month are blank and take no taps.
                Accessible.role: Accessible.Button
                Accessible.name: dayText
                Accessible.ignored: dayText === ""
                Accessible.onPressAction: view.controller.didSelect(index)
                TapHandler { enabled: dayText !== ""; onTapped: view.controller.didSelect(index) }
            }
        }
    }
}
