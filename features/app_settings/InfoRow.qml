import QtQuick
import QtQuick.Shapes
import Sumavel

// One row of an information section: a 60-point card in the theme colour at
// 5 % with its border; the first row of a section rounds its top corners and
// the last its bottom corners (radius 15).
Item {
    id: row

    property string image
    property string title
    property bool first: false
    property bool last: false
    property color theme: Prefs.themeInk
    signal tapped()

    height: 60

    Shape {
        id: card
        objectName: row.objectName + "_card"
        anchors.fill: parent
        readonly property real topRadius: row.first ? 15 : 0
        readonly property real bottomRadius: row.last ? 15 : 0
        ShapePath {
            fillColor: Qt.rgba(row.theme.r, row.theme.g, row.theme.b, 0.05)
            strokeColor: Sheets.borderThemeColor(row.theme)
            strokeWidth: 1
            startX: card.topRadius; startY: 0.5
            PathLine { x: card.width - card.topRadius; y: 0.5 }
            PathArc { x: card.width - 0.5; y: card.topRadius + 0.5; radiusX: card.topRadius; radiusY: card.topRadius }
            PathLine { x: card.width - 0.5; y: card.height - card.bottomRadius - 0.5 }
            PathArc { x: card.width - card.bottomRadius - 0.5; y: card.height - 0.5; radiusX: card.bottomRadius; radiusY: card.bottomRadius }
            PathLine { x: card.bottomRadius + 0.5; y: card.height - 0.5 }
            PathArc { x: 0.5; y: card.height - card.bottomRadius - 0.5; radiusX: card.bottomRadius; radiusY: card.bottomRadius }
            PathLine { x: 0.5; y: card.topRadius + 0.5 }
            PathArc { x: card.topRadius; y: 0.5; radiusX: card.topRadius; radiusY: card.topRadius }
        }
    }

    AppImage {
        id: icon
        objectName: row.objectName + "_image"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        name: row.image
        color: row.theme
    }
    Text {
        objectName: row.objectName + "_title"
        anchors.left: icon.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        text: row.title
        font: AppFont.system(17)
        color: "black"
    }
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.onPressAction: row.tapped()
    MouseArea {
        objectName: row.objectName + "_touch"
        anchors.fill: parent
        onClicked: row.tapped()
    }
}
