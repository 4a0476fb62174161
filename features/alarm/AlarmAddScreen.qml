import QtQuick
import QtQuick.Controls
import Sumavel

// The alarm editor: title, time, tone, repeat and weekdays in one card, the
// prayer wheel panel at the bottom and the time popover. Everything it does
// is AlarmAddScreenState's.
AppScaffold {
    id: page
    objectName: "alarmAddScreen"

    property var routeArgs

    title: L10n.tr("alarm")
    backgroundColor: "white"
    actions: [
        AppBarButton {
            objectName: "alarmSaveButton"
            name: "icon_True"
            label: L10n.tr("Save")
            size: 26
            color: "black"
            onPressed: editor.save()
        }
    ]

    AlarmAddScreenState {
        id: editor
        index: page.routeArgs
        onSoundListRequested: tone => AlarmSheets.showSoundList(page, tone).then(chosen => editor && editor.toneChosen(chosen))
        onCloseRequested: record => Navigator.closeScreen(page, record)
        onAlertRequested: (title, message, button) => Sheets.showSimpleAlert(page, button, message, title)
    }

    component RowLabel: Text {
        font: AppFont.medium(16)
        color: "black"
        anchors.verticalCenter: parent.verticalCenter
    }
    component Separator: Rectangle {
        property color tint
        width: parent.width
        height: 0.5
        color: Qt.alpha(tint, 0.15)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: card.height + 32
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: card
            objectName: "alarmEditorCard"
            x: 16
            y: 16
            width: parent.width - 32
            height: rows.height
            radius: 15
            color: Qt.alpha(editor.theme, 0.05)
            border.width: 1
            border.color: Qt.alpha(editor.theme, 0.15)

            Column {
                id: rows
                width: parent.width

                Item {
                    width: parent.width
                    height: 52
                    RowLabel { anchors.left: parent.left; anchors.leftMargin: 16; text: L10n.tr("title") }
                    Text {
                        objectName: "alarmTitleButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width * 0.6)
                        text: editor.title
                        font: AppFont.medium(16)
                        color: editor.theme
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: editor.togglePicker()
                        TapHandler { onTapped: editor.togglePicker() }
                    }
                }
                Separator { tint: editor.theme }
                Item {
                    width: parent.width
                    height: 52
                    RowLabel { anchors.left: parent.left; anchors.leftMargin: 16; text: L10n.tr("alarm_time") }
                    Rectangle {
                        id: timeBox
                        objectName: "alarmTimeBox"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: timeText.implicitWidth + 20
                        height: 34
                        radius: 8
                        color: "#FFEFEFF0"
                        Text {
                            id: timeText
                            objectName: "alarmTimeText"
                            anchors.centerIn: parent
                            text: editor.timeText
                            font: AppFont.medium(16)
                            color: editor.popoverOpen ? editor.theme : "black"
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: editor.timeText
                        Accessible.onPressAction: editor.openPopover()
                        TapHandler { onTapped: editor.openPopover() }
                    }
                }
                Separator { tint: editor.theme }
                Item {
                    width: parent.width
                    height: 52
                    RowLabel { anchors.left: parent.left; anchors.leftMargin: 16; text: L10n.tr("alarm_Sound") }
                    Text {
                        objectName: "alarmToneButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: editor.toneName
                        font: AppFont.medium(16)
                        color: editor.theme
                        maximumLineCount: 1
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: editor.chooseTone()
                        TapHandler { onTapped: editor.chooseTone() }
                    }
                }
                Separator { tint: editor.theme }
                Item {
                    width: parent.width
                    height: 52
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Text { text: L10n.tr("repeat_alarm"); font: AppFont.medium(16); color: "black" }
                        Text {
                            objectName: "alarmRepeatText"
                            text: editor.repeat ? L10n.tr("on") : L10n.tr("off")
                            font: AppFont.regular(16)
                            color: "#FF6C6C70"
                        }
                    }
                    Switch {
                        id: repeatSwitch
                        objectName: "alarmRepeatSwitch"
                        Accessible.name: L10n.tr("repeat_alarm")
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        checked: editor.repeat
                        onToggled: editor.repeat = checked
                        indicator: Rectangle {
                            implicitWidth: 51
                            implicitHeight: 31
                            x: repeatSwitch.leftPadding
                            y: parent.height / 2 - height / 2
                            radius: 15.5
                            color: repeatSwitch.checked ? editor.theme : "#FFE9E9EA"
                            Rectangle {
                                x: repeatSwitch.checked ? parent.width - width - 2 : 2
                                y: 2
                                width: 27
                                height: 27
                                radius: 13.5
                                color: "white"
                            }
                        }
                    }
                }
                Separator { tint: editor.theme }
                Item {
                    width: parent.width
                    height: 56
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Repeater {
                            model: ["S", "M", "T", "W", "T", "F", "S"]
                            delegate: Rectangle {
                                required property int index
                                required property string modelData
                                readonly property bool on: editor.weekdays[index] === "1"
                                objectName: "alarmDayButton" + index
                                width: 36
                                height: 36
                                radius: 18
                                color: on ? editor.theme : Qt.alpha(editor.theme, 0.05)
                                border.width: 1
                                border.color: editor.theme
                                Text {
                                    anchors.centerIn: parent
                                    text: parent.modelData
                                    font: AppFont.medium(15)
                                    color: parent.on ? "white" : "black"
                                }
                                Accessible.role: Accessible.CheckBox
                                Accessible.name: Qt.locale().dayName(index, Locale.LongFormat)
                                Accessible.checkable: true
                                Accessible.checked: on
                                Accessible.onPressAction: editor.toggleDay(index)
                                TapHandler { onTapped: editor.toggleDay(parent.index) }
                            }
                        }
                    }
                }
                Text {
                    objectName: "alarmHint"
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    bottomPadding: 14
                    text: L10n.tr("deselect_to_off_the_alarm_on_particular_day")
                    font: AppFont.regular(13)
                    color: "#FF6C6C70"
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    // The prayer wheel panel: present only while shown; slides out.
    Loader {
        objectName: "alarmPickerLoader"
        anchors.fill: parent
        active: editor.pickerInPlace
        sourceComponent: Item {
            Rectangle {
                id: panel
                objectName: "alarmPickerPanel"
                property real slide: 0
                width: parent.width
                height: 220
                y: parent.height - height + slide
                color: "white"
                NumberAnimation on slide {
                    running: editor.pickerHiding
                    from: 0
                    to: 220
                    duration: 500
                    easing.type: Easing.InOutQuad
                    onFinished: editor.pickerHidden()
                }
                // Touches on the panel stay on the panel.
                MouseArea { anchors.fill: parent }
                Rectangle {
                    width: parent.width
                    height: 44
                    color: editor.theme
                    Text {
                        objectName: "alarmPickerCancel"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr("cancel")
                        font: AppFont.medium(16)
                        color: "white"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: editor.pickerCancel()
                        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: editor.pickerCancel() }
                    }
                    Text {
                        objectName: "alarmPickerDone"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr("done")
                        font: AppFont.semiBold(16)
                        color: "white"
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: editor.pickerDone()
                        MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: editor.pickerDone() }
                    }
                }
                Tumbler {
                    objectName: "alarmPrayerWheel"
                    y: 44
                    width: parent.width
                    height: 176
                    visibleItemCount: 5
                    wrap: false
                    model: editor.prayerNames
                    currentIndex: editor.wheelRow
                    onMovingChanged: if (!moving) editor.wheelSettled(currentIndex)
                    delegate: Text {
                        required property string modelData
                        required property int index
                        text: modelData
                        font: AppFont.regular(20)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
                    }
                }
            }
        }
    }

    // The time popover under the time box.
    Popup {
        id: popover
        objectName: "alarmTimePopover"
        parent: Overlay.overlay
        visible: editor.popoverOpen
        modal: true
        dim: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: editor.popoverClosed()
        readonly property point anchorBottomRight: editor.popoverOpen ? timeBox.mapToItem(null, timeBox.width, timeBox.height) : Qt.point(0, 0)
        x: editor.popoverLeft(anchorBottomRight.x, parent ? parent.width : page.width)
        y: anchorBottomRight.y + 8
        width: 260
        height: 216
        padding: 0
        Overlay.modal: Rectangle { color: "#1A000000" }
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
        background: Rectangle { radius: 13; color: "white"; border.width: 0.5; border.color: "#22000000" }
        contentItem: Row {
            LayoutMirroring.enabled: false
            Tumbler {
                id: hourWheel
                objectName: "alarmHourWheel"
                width: 86
                height: 216
                model: 12
                currentIndex: editor.hour12 - 1
                delegate: Text {
                    required property int index
                    text: index + 1
                    font: AppFont.regular(20)
                    color: Tumbler.tumbler.currentIndex === index ? editor.theme : "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onCurrentIndexChanged: if (popover.opened) editor.setWheelTime(currentIndex + 1, minuteWheel.currentIndex, ampmWheel.currentIndex === 1)
            }
            Tumbler {
                id: minuteWheel
                objectName: "alarmMinuteWheel"
                width: 86
                height: 216
                model: 60
                currentIndex: editor.minute
                delegate: Text {
                    required property int index
                    text: index < 10 ? "0" + index : index
                    font: AppFont.regular(20)
                    color: Tumbler.tumbler.currentIndex === index ? editor.theme : "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onCurrentIndexChanged: if (popover.opened) editor.setWheelTime(hourWheel.currentIndex + 1, currentIndex, ampmWheel.currentIndex === 1)
            }
            Tumbler {
                id: ampmWheel
                objectName: "alarmAmPmWheel"
                width: 88
                height: 216
                model: ["AM", "PM"]
                wrap: false
                currentIndex: editor.pm ? 1 : 0
                delegate: Text {
                    required property int index
                    required property string modelData
                    text: modelData
                    font: AppFont.regular(20)
                    color: Tumbler.tumbler.currentIndex === index ? editor.theme : "black"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onCurrentIndexChanged: if (popover.opened) editor.setWheelTime(hourWheel.currentIndex + 1, minuteWheel.currentIndex, currentIndex === 1)
            }
        }
    }
}
