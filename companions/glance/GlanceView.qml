import QtQuick

// The widget: five rows Fajr to Isha, each with the prayer's name, its time
// and its sound icon; the next prayer in medium weight on a tint of the
// theme colour. Touching anywhere opens the application.
Rectangle {
    id: root
    required property QtObject widget

    width: 360
    height: 180
    color: "#FFFFFF"

    FontLoader { id: medium; source: "qrc:/glance/fonts/Roboto-Medium.ttf" }

    Rectangle {
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 4
        color: root.widget.themeColor
    }

    Column {
        anchors { fill: parent; leftMargin: 18; rightMargin: 14; topMargin: 5; bottomMargin: 5 }

        Repeater {
            model: root.widget.rows

            delegate: Item {
                id: row
                required property string name
                required property string time
                required property string soundIcon
                required property bool next

                width: parent.width
                height: 34

                Rectangle {
                    anchors { fill: parent; leftMargin: -8; rightMargin: -6; topMargin: 1; bottomMargin: 1 }
                    radius: 8
                    visible: row.next
                    color: Qt.rgba(root.widget.themeColor.r, root.widget.themeColor.g, root.widget.themeColor.b, 0.12)
                }
                Text {
                    objectName: "lblTitle" + row.name
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    text: row.name
                    color: root.widget.themeColor
                    font.family: row.next ? medium.font.family : "Roboto"
                    font.weight: row.next ? Font.Medium : Font.Normal
                    font.pixelSize: 16
                }
                Text {
                    objectName: "lblTime" + row.name
                    anchors { right: icon.left; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    text: row.time
                    color: "#202020"
                    font.family: row.next ? medium.font.family : "Roboto"
                    font.weight: row.next ? Font.Medium : Font.Normal
                    font.pixelSize: 16
                }
                Image {
                    id: icon
                    objectName: "imgSound" + row.name
                    property string iconName: row.soundIcon
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 22
                    height: 22
                    sourceSize: Qt.size(44, 44)
                    source: "qrc:/glance/img/" + row.soundIcon + ".svg"
                    opacity: row.soundIcon === "icon_Sound_On" ? 0.85 : 0.45
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: root.widget.touchesBegan()
    }
}
