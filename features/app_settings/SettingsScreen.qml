import QtQuick
import QtQuick.Controls
import Sumavel

// The settings page: six sections of rows in one list, the wheel picker over
// the bottom of the list while it is shown. Everything it shows and does
// comes from SettingsScreenState.
AppScaffold {
    id: page
    objectName: "settingsScreen"

    readonly property color theme: Prefs.themeInk

    SettingsScreenState {
        id: settings
        shown: page.visible
        onSheetRequested: (sheet, title, labels) => Sheets.showActionSheet(page, labels.map((label, i) => [label, () => settings.choose(sheet, i)]), { title: title })
        onRouteRequested: (route, present) => present ? AppRoutes.present(page, route) : AppRoutes.open(page, route, true)
        onThemeColorRequested: ThemeColorSheet.presentThemeColor(page)
        onPlaceSearchRequested: Sheets.presentFullScreen(page, Qt.resolvedUrl("PlaceSearchScreen.qml")).then(place => settings.placePicked(place))
        onAlertRequested: (title, message, button) => Sheets.showSimpleAlert(page, button, message, title)
    }

    title: L10n.tr("settings")
    largeTitle: true
    backgroundColor: "white"
    actions: [
        AppBarButton {
            objectName: "settingsInfoButton"
            name: "info"
            label: L10n.tr("info")
            size: 25
            color: "black"
            onPressed: AppRoutes.open(page, "info", true)
        }
    ]

    // The body: the list alone, so that it carries the large title.
    ListView {
        id: list
        objectName: "settingsList"
        anchors.fill: parent
        model: settings.rows
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: settings.pickerShown ? 210 : 16

        delegate: Loader {
            required property string kind
            required property int section
            required property int row
            required property string image
            required property string title
            required property string value
            required property string label
            required property string accessory
            required property string control
            required property int checked
            required property string controlText
            required property var segmentLabels
            required property string name
            objectName: name
            width: ListView.view.width
            sourceComponent: kind === "header" ? headerComponent : rowComponent
        }
    }

    Component {
        id: headerComponent
        Item {
            objectName: parent.name + "_content"
            height: 56
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.bottomMargin: 6
                height: 0.5
                color: AppColors.lightGrayBorder
            }
            AppImage {
                id: headerImage
                objectName: parent.parent.name + "_image"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14
                width: 22
                height: 22
                name: parent.parent.image
                // Single-colour pictures take the theme colour; drawn ones keep theirs.
                color: ImageCatalog.isTemplate(name) ? page.theme : undefined
            }
            Text {
                objectName: parent.parent.name + "_title"
                anchors.left: headerImage.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: headerImage.verticalCenter
                text: parent.parent.title
                font: AppFont.semiBold(17)
                color: "black"
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    Component {
        id: rowComponent
        Item {
            id: rowItem
            readonly property var entry: parent
            height: 78

            Rectangle {
                id: card
                objectName: rowItem.entry.name + "_card"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 5
                anchors.bottomMargin: 5
                radius: 10
                color: Qt.tint("white", Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05))
                border.width: 1
                border.color: Sheets.borderThemeColor(page.theme)

                Accessible.role: Accessible.Button
                Accessible.name: rowItem.entry.title.length > 0 ? rowItem.entry.title : rowItem.entry.label
                Accessible.description: rowItem.entry.title.length > 0 ? rowItem.entry.value : ""
                Accessible.onPressAction: settings.select(rowItem.entry.section, rowItem.entry.row)
                MouseArea {
                    objectName: rowItem.entry.name + "_tap"
                    anchors.fill: parent
                    onClicked: settings.select(rowItem.entry.section, rowItem.entry.row)
                }

                Column {
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.right: trailing.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    Text {
                        objectName: rowItem.entry.name + "_title"
                        visible: rowItem.entry.title.length > 0
                        width: parent.width
                        // The reading side in every language, whatever the text's own script.
                        horizontalAlignment: Text.AlignLeft
                        text: rowItem.entry.title
                        font: AppFont.medium(15)
                        color: "black"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: rowItem.entry.name + "_value"
                        visible: rowItem.entry.title.length > 0
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: L10n.isolated(rowItem.entry.value)
                        font: AppFont.regular(14)
                        color: "#FF6B6B6B"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: rowItem.entry.name + "_label"
                        visible: rowItem.entry.title.length === 0
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        text: rowItem.entry.label
                        font: AppFont.medium(15)
                        color: "black"
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                    }
                }

                Row {
                    id: trailing
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12

                    Rectangle {
                        objectName: rowItem.entry.name + "_themeCircle"
                        visible: rowItem.entry.control === "themeCircle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        radius: 15
                        color: Prefs.themeColor // the chosen colour itself, not its text shade
                    }
                    SettingSwitch {
                        objectName: rowItem.entry.name + "_switch"
                        visible: rowItem.entry.control === "switch"
                        anchors.verticalCenter: parent.verticalCenter
                        value: rowItem.entry.checked === 1
                        onColor: page.theme
                        onToggled: (on) => settings.setSwitch(rowItem.entry.row, on)
                        // The switch rows carry their text as a label, not a title.
                        label: rowItem.entry.title.length > 0 ? rowItem.entry.title : rowItem.entry.label
                    }
                    Item {
                        visible: rowItem.entry.control === "time"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        height: 50
                        Rectangle {
                            objectName: rowItem.entry.name + "_time"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: timeText.implicitWidth + 22
                            height: timeText.implicitHeight + 12
                            radius: 6
                            color: "#1F767680"
                            Text {
                                id: timeText
                                objectName: rowItem.entry.name + "_timeText"
                                anchors.centerIn: parent
                                text: rowItem.entry.controlText
                                font: AppFont.system(17)
                                color: "black"
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: rowItem.entry.title + ", " + rowItem.entry.controlText
                            Accessible.onPressAction: settings.openVerseTime()
                            MouseArea { anchors.fill: parent; onClicked: settings.openVerseTime() }
                        }
                    }
                    SettingSegmented {
                        objectName: rowItem.entry.name + "_segmented"
                        visible: rowItem.entry.control === "segmented"
                        anchors.verticalCenter: parent.verticalCenter
                        labels: rowItem.entry.segmentLabels
                        selected: rowItem.entry.checked
                        tint: page.theme
                        onChanged: (position) => settings.chooseDistance(position)
                    }
                    Rectangle {
                        objectName: rowItem.entry.name + "_edit"
                        visible: rowItem.entry.accessory === "edit"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        radius: 6
                        color: "white"
                        border.width: 1
                        border.color: Sheets.borderThemeColor(page.theme)
                        AppImage {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: "editSetting"
                            color: page.theme
                        }
                    }
                    AppImage {
                        objectName: rowItem.entry.name + "_arrow"
                        visible: rowItem.entry.accessory === "arrow"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        name: "icon_arrow"
                        directional: true
                    }
                }
            }
        }
    }

    // The wheel picker over the bottom of the list: a bar with cancel and
    // done above the wheel. It lies over the body, not in it.
    readonly property Item pickerPanel: Rectangle {
        id: picker
        objectName: "settingsPicker"
        parent: page
        z: 2
        visible: settings.pickerShown
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom
        height: 210
        color: "white"

        MouseArea { anchors.fill: parent } // keeps taps off the list below

        Rectangle {
            id: pickerBar
            objectName: "settingsPickerBar"
            width: parent.width
            height: 44
            color: page.theme

            Text {
                id: cancelText
                objectName: "pickerCancel"
                anchors.left: parent.left
                height: parent.height
                width: Math.max(44, implicitWidth + 32)
                leftPadding: 16
                rightPadding: 16
                verticalAlignment: Text.AlignVCenter
                text: L10n.tr("cancel")
                font: AppFont.system(17)
                color: "white"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: settings.pickerCancel()
                MouseArea { anchors.fill: parent; onClicked: settings.pickerCancel() }
            }
            Text {
                objectName: "pickerDone"
                anchors.right: parent.right
                height: parent.height
                width: Math.max(44, implicitWidth + 32)
                leftPadding: 16
                rightPadding: 16
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: L10n.tr("done")
                font: AppFont.system(17)
                color: "white"
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: settings.pickerDone()
                MouseArea { anchors.fill: parent; onClicked: settings.pickerDone() }
            }
        }

        // A new wheel each time the picker opens, at the entry it opens at.
        Loader {
            objectName: "pickerWheelLoader"
            anchors.top: pickerBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            active: settings.pickerShown
            sourceComponent: Tumbler {
                id: wheel
                objectName: "pickerWheel" + settings.pickerKind + "_" + settings.pickerSerial
                model: settings.pickerEntries
                currentIndex: settings.pickerOpenIndex
                visibleItemCount: 5
                wrap: false
                delegate: Text {
                    id: entry
                    required property string modelData
                    required property int index
                    objectName: "pickerEntry" + index
                    text: modelData
                    font: AppFont.system(21)
                    color: "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                    // A tap on an entry turns the wheel to it, as a drag would.
                    // A drag that began on the entry carries the entry along
                    // under the finger, so on a slow frame its release can
                    // look like a tap on it: a wheel still moving takes none.
                    TapHandler { onTapped: if (!wheel.moving) wheel.currentIndex = entry.index }
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData
                    Accessible.selected: wheel.currentIndex === entry.index
                    Accessible.onPressAction: wheel.currentIndex = entry.index
                }
                onCurrentIndexChanged: settings.pendingPickerIndex = currentIndex
            }
        }
    }

    // The verse time pop-up over the whole screen (above the tab bar), the
    // sound overlay over the whole page.
    readonly property Item verseTimeLayer: Loader {
        // Looked up when it opens: the overlay exists by then.
        parent: settings.verseTimePopupShown ? Navigator.overlayFor(page) : page
        z: 3
        anchors.fill: parent
        active: settings.verseTimePopupShown
        sourceComponent: VerseTimePopup { screenState: settings }
    }
    readonly property Item soundLayer: Loader {
        parent: page
        z: 3
        anchors.fill: parent
        active: settings.soundOverlayShown
        sourceComponent: SoundOverlay { screenState: settings }
    }
}
