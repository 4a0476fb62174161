import QtQuick
import Sumavel

// The "No Internet Connection" notice. NetworkGuard puts it over the whole
// window and removes it; it takes no input, so touches reach the screen below.
Item {
    id: notice
    objectName: "noInternetNotice"
    anchors.fill: parent
    enabled: false
    z: 100000

    Item {
        id: box
        objectName: "noInternetBox"
        anchors.centerIn: parent
        width: Math.max(column.width, 150) + 40
        height: column.implicitHeight + 36

        // Soft shadow: a few faint rounded layers, wider and lower each time.
        Repeater {
            model: 4
            Rectangle {
                x: -(index + 1) * 2
                y: -(index + 1) * 2 + 3
                width: box.width + (index + 1) * 4
                height: box.height + (index + 1) * 4
                radius: panel.radius + (index + 1) * 2
                color: "#000000"
                opacity: 0.045
            }
        }

        Rectangle {
            id: panel
            objectName: "noInternetPanel"
            anchors.fill: parent
            radius: 14
            color: "#F7F7F9"
        }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 10

            // Information icon: an "i" in a ring.
            Rectangle {
                objectName: "noInternetIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 34
                height: 34
                radius: 17
                color: "transparent"
                border.width: 2.5
                border.color: "#3A3A3C"

                Rectangle {
                    x: (parent.width - width) / 2
                    y: 8
                    width: 4
                    height: 4
                    radius: 2
                    color: "#3A3A3C"
                }
                Rectangle {
                    x: (parent.width - width) / 2
                    y: 14
                    width: 3.5
                    height: 12
                    radius: 1.5
                    color: "#3A3A3C"
                }
            }

            Text {
                objectName: "noInternetText"
                // One line when it fits the window, wrapped otherwise.
                width: Math.min(implicitWidth, notice.width - 88)
                text: NetworkGuard.noticeText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.weight: Font.Medium
                color: "#1C1C1E"
            }
        }
    }
}
