import QtQuick
import Sumavel

// One alarm of the list: a card with the title, the time and the seven day
// circles (S M T W T F S, Sunday first), on days filled in the theme colour.
Rectangle {
    id: cell

    property string title
    property string time
    property var days: []
    property color theme

    implicitHeight: 104
    radius: 15
    color: Qt.alpha(theme, 0.05)
    border.width: 1
    border.color: Qt.alpha(theme, 0.15)

    Column {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 6

        Text {
            objectName: "alarmTitle"
            width: parent.width
            text: cell.title
            font: AppFont.semiBold(17)
            color: "black"
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "alarmTime"
            width: parent.width
            text: cell.time
            font: AppFont.medium(15)
            color: "#FF555555"
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            spacing: 8
            Repeater {
                model: ["S", "M", "T", "W", "T", "F", "S"]
                delegate: Rectangle {
                    required property int index
                    required property string modelData
                    readonly property bool on: cell.days[index] === true
                    objectName: "alarmDay" + index
                    width: 28
                    height: 28
                    radius: 14
                    color: on ? cell.theme : "transparent"
                    border.width: 1
                    border.color: cell.theme
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font: AppFont.medium(13)
                        color: parent.on ? "white" : "black"
                    }
                }
            }
        }
    }
}
