import QtQuick
import Sumavel

// The scrolling body of the account forms on the app background; dragging
// hides the keyboard.
Flickable {
    id: body
    default property alias content: column.data
    property real spacing: 16
    anchors.fill: parent
    contentWidth: width
    contentHeight: column.height + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    onMovementStarted: Qt.inputMethod.hide()

    Rectangle { parent: body; anchors.fill: parent; z: -1; color: AppColors.background }

    Column {
        id: column
        x: 24
        y: 24
        width: body.width - 48
        spacing: body.spacing
    }
}
