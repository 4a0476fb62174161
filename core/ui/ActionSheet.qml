import QtQuick
import Sumavel

// A modal action sheet rising from the bottom (made by Sheets.showActionSheet):
// the optional title and message, one WhiteSheetAction per entry in order, and apart from
// them the cancel button (bold). An entry closes the sheet first, then runs
// its action; cancel and a tap outside only close it. The sheet removes
// itself when its closing slide ends.
Item {
    id: sheet
    objectName: "actionSheet"

    // [{label, action}] in order.
    property var entries: []
    property string title
    property string message
    readonly property bool hasHeading: title.length > 0 || message.length > 0
    property string cancelLabel: L10n.tr("cancel")
    readonly property alias progress: transition.progress
    readonly property alias closing: transition.closing

    anchors.fill: parent
    z: 1000

    Rectangle {
        objectName: "actionSheetBarrier"
        anchors.fill: parent
        color: "#66000000"
        opacity: sheet.progress
        Accessible.role: Accessible.Button
        Accessible.name: sheet.cancelLabel
        Accessible.onPressAction: transition.close()
        MouseArea {
            anchors.fill: parent
            onClicked: transition.close()
        }
    }

    OverlayTransition {
        id: transition
        owner: sheet
        showDuration: 300
    }

    Column {
        id: panel
        objectName: "actionSheetPanel"
        x: 8
        width: parent.width - 16
        spacing: 8
        y: parent.height - ScreenInsets.bottom - 8 - (height + 8) * sheet.progress + 8 * (1 - sheet.progress)

        Rectangle {
            width: parent.width
            height: group.height
            radius: 14
            clip: true
            color: "white"

            Column {
                id: group
                width: parent.width

                Text {
                    objectName: "actionSheetTitle"
                    visible: sheet.title.length > 0
                    width: parent.width
                    topPadding: 14
                    bottomPadding: sheet.message.length > 0 ? 4 : 14
                    leftPadding: 16
                    rightPadding: 16
                    text: sheet.title
                    font: AppFont.system(13, { weight: 600 })
                    color: "#FF6C6C70"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Text {
                    objectName: "actionSheetMessage"
                    visible: sheet.message.length > 0
                    width: parent.width
                    topPadding: sheet.title.length > 0 ? 0 : 14
                    bottomPadding: 14
                    leftPadding: 16
                    rightPadding: 16
                    text: sheet.message
                    font: AppFont.system(13)
                    color: "#FF6C6C70"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                Repeater {
                    model: sheet.entries
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: group.width
                        Rectangle {
                            visible: entry.index > 0 || sheet.hasHeading
                            width: parent.width
                            height: 1
                            color: "#FFDDDDDD"
                        }
                        WhiteSheetAction {
                            objectName: "sheetAction" + entry.index
                            width: parent.width
                            label: entry.modelData.label
                            onTriggered: transition.choose(entry.modelData.action)
                        }
                    }
                }
            }
        }

        WhiteSheetAction {
            objectName: "sheetCancel"
            width: parent.width
            label: sheet.cancelLabel
            bold: true
            radius: 14
            onTriggered: transition.close()
        }
    }

    // The keyboard's Back closes the sheet as cancel does.
    function keyBack() { transition.close() }

    Component.onCompleted: { transition.start(); sheet.forceActiveFocus() }
}
