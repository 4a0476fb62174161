import QtQuick
import QtQuick.Controls
import Sumavel

// The theme colour sheet: a white panel at the bottom with the 27 colours;
// "Apply Theme" stores the selected one, "Apply Default " the default.
// The panel grows past its 460 points until every row of colours fits.
Item {
    id: sheet
    objectName: "themeColorScreen"

    ThemeColorState {
        id: themeState
        onCloseRequested: Navigator.closeScreen(sheet)
    }

    Rectangle {
        id: panel
        objectName: "themeColorPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // 460 high, taller when the grid needs it (six rows on a phone), so
        // no row of colours is cut under the buttons; never above the window.
        height: Math.min(sheet.height, Math.max(460, 80 + grid.height + 80))
        radius: 50
        color: "white"
        border.width: 2
        border.color: "#FFF2F2F7"
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 15 - height / 2
            width: 60
            height: 6
            radius: 3
            color: "#FFF2F2F7"
        }

        Text {
            objectName: "themeColorTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            y: 36
            height: 22
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "Select Theme Color"
            font: AppFont.system(17, { weight: 700 })
            color: AppColors.readable(themeState.titleColor, "white")
        }

        Flickable {
            id: gridArea
            objectName: "themeColorGridArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 30
            anchors.rightMargin: 30
            anchors.topMargin: 80
            // The room between the title and the buttons; when the grid does
            // not fit in it, only whole rows are shown and the rest scrolls.
            readonly property real room: Math.max(0, panel.height - 160)
            height: grid.height <= room ? grid.height
                                        : Math.max(48, Math.floor((room + 10) / 58) * 58 - 10)
            clip: true
            contentWidth: width
            contentHeight: grid.height
            boundsBehavior: Flickable.StopAtBounds

            Grid {
                id: grid
                objectName: "themeColorGrid"
                width: gridArea.width
                columns: themeState.columnsFor(gridArea.width)
                columnSpacing: themeState.spacingFor(gridArea.width)
                rowSpacing: 10
                Repeater {
                    model: themeState.colors
                    delegate: Rectangle {
                        id: circle
                        required property int index
                        required property color swatch
                        required property bool selected
                        required property string name
                        objectName: "themeColorCircle" + index
                        width: 48
                        height: 48
                        radius: 24
                        color: circle.swatch
                        AppImage {
                            objectName: circle.objectName + "_check"
                            visible: circle.selected
                            anchors.centerIn: parent
                            width: 25.3
                            height: 24.7
                            name: "Icon feather-check-circle"
                        }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: L10n.tr("Theme color %1").arg(circle.index + 1)
                        Accessible.checkable: true
                        Accessible.checked: circle.selected
                        Accessible.onPressAction: themeState.choose(circle.index)
                        MouseArea { anchors.fill: parent; onClicked: themeState.choose(circle.index) }
                    }
                }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 30
            anchors.rightMargin: 30
            anchors.bottomMargin: 25
            height: 50
            color: "white"

            Row {
                anchors.fill: parent
                anchors.margins: 2
                spacing: 10
                Rectangle {
                    objectName: "applyDefaultButton"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    radius: 10
                    color: AppColors.readable(themeState.defaultColor, "white") // white reads on it
                    Text {
                        anchors.centerIn: parent
                        text: "Apply Default "
                        font: AppFont.system(17)
                        color: "white"
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Apply Default "
                    Accessible.onPressAction: themeState.applyDefault()
                    MouseArea { anchors.fill: parent; onClicked: themeState.applyDefault() }
                }
                Rectangle {
                    objectName: "applyThemeButton"
                    width: (parent.width - 10) / 2
                    height: parent.height
                    radius: 10
                    color: AppColors.readable(themeState.applyColor, "white") // white reads on it
                    Text {
                        anchors.centerIn: parent
                        text: "Apply Theme"
                        font: AppFont.system(17)
                        color: "white"
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: "Apply Theme"
                    Accessible.onPressAction: themeState.applyTheme()
                    MouseArea { anchors.fill: parent; onClicked: themeState.applyTheme() }
                }
            }
        }
    }

    Component.onCompleted: themeState.start()
}
