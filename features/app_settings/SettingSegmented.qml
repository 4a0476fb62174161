import QtQuick
import Sumavel

// The two-segment control of the distance row. It keeps no state: a tap on
// a segment that is not the selected one reports its position.
Rectangle {
    id: control

    property var labels: []
    property int selected: 0
    property color tint: Prefs.themeInk
    signal changed(int position)

    implicitWidth: 110
    implicitHeight: 31.5
    radius: 9
    color: control.tint

    Row {
        anchors.fill: parent
        anchors.margins: 2
        Repeater {
            model: control.labels
            delegate: Item {
                id: segment
                required property string modelData
                required property int index
                readonly property bool isSelected: index === control.selected
                objectName: control.objectName + "_segment" + index
                width: (control.width - 4) / Math.max(1, control.labels.length)
                height: control.height - 4

                SoftShadow {
                    visible: segment.isSelected
                    anchors.fill: parent
                    cornerRadius: 7
                    blurRadius: 8
                    offsetY: 3
                    color: "#1F000000"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: segment.isSelected ? "white" : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: segment.modelData
                    font: AppFont.system(13, { weight: segment.isSelected ? 600 : 400 })
                    color: segment.isSelected ? "black" : "white"
                    maximumLineCount: 1
                }
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData
                Accessible.selected: segment.isSelected
                Accessible.onPressAction: if (!segment.isSelected) control.changed(segment.index)
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (!segment.isSelected) control.changed(segment.index)
                }
            }
        }
    }
}
