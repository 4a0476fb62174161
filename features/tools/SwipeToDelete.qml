import QtQuick
import Sumavel

// A row that reveals a red delete button on its trailing side when dragged
// towards its leading side (left, or right in right-to-left languages).
//   SwipeToDelete { label: L10n.tr("delete"); deleteAction: () => state.deleteRow(id); Item { ... } }
// deleteAction may return a pending ScreenResult: the row closes when it
// completes.
Item {
    id: row
    objectName: "swipeToDelete"

    property string label
    property var deleteAction: null
    default property alias content: holder.data
    readonly property alias swipeState: swipe
    readonly property real offset: swipe.fraction * swipe.actionWidth

    // The keyboard's Delete on the row (KeyboardNavigation): asks first.
    function keyDelete() { swipe.askDelete(row, row.deleteAction) }

    clip: true

    SwipeToDeleteState {
        id: swipe
        rightToLeft: L10n.isRTL
        labelWidth: metrics.advanceWidth
    }

    TextMetrics {
        id: metrics
        font: AppFont.system(15, { weight: 500 })
        text: row.label
    }

    Item {
        id: holder
        width: row.width
        height: row.height
        x: swipe.rightToLeft ? row.offset : -row.offset
    }

    Rectangle {
        objectName: "swipeDeleteButton"
        visible: row.offset > 0
        width: row.offset
        height: row.height
        x: swipe.rightToLeft ? 0 : row.width - row.offset
        color: "#FFFF3B30"
        clip: true

        Text {
            anchors.centerIn: parent
            text: row.label
            font: metrics.font
            color: "white"
        }

        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: swipe.runDelete(row.deleteAction)
        MouseArea {
            anchors.fill: parent
            onClicked: swipe.runDelete(row.deleteAction)
        }
    }

    DragHandler {
        target: null
        yAxis.enabled: false
        onActiveChanged: active ? swipe.begin() : swipe.release()
        onTranslationChanged: if (active) swipe.dragTo(translation.x)
    }
}
