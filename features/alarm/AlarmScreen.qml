import QtQuick
import QtQuick.Controls
import Sumavel

// The alarm list: one swipeable card per alarm, the empty text, and the add
// button at the bottom end corner. Everything it does is AlarmScreenState's.
AppScaffold {
    id: page
    objectName: "alarmScreen"

    title: L10n.tr("alarm")
    backgroundColor: "white"

    AlarmScreenState {
        id: alarms
        onEditorRequested: row => AppRoutes.open(page, "alarmAdd", true, row < 0 ? undefined : row).then(result => alarms && alarms.editorClosed(row, result))
        onAlertRequested: (title, message, button) => Sheets.showSimpleAlert(page, button, message, title)
    }

    // A row that slides toward the start edge to uncover its delete button.
    component AlarmSwipeRow: Item {
        id: row
        required property int index
        required property string title
        required property string time
        required property var days
        required property string key
        property AlarmScreenState list

        // The keyboard's Delete on the row (KeyboardNavigation): asks first.
        function keyDelete() { row.list.askRemove(row, row.index) }

        objectName: "alarmRow" + index
        width: ListView.view.width
        height: cell.implicitHeight + 12
        clip: true

        AlarmSwipeState {
            id: swipe
            index: row.index
            list: row.list
            rightToLeft: L10n.isRTL
            labelWidth: labelMetrics.advanceWidth
        }
        TextMetrics {
            id: labelMetrics
            font: AppFont.system(17, { weight: 500 })
            text: L10n.tr("delete")
        }

        Rectangle {
            objectName: "alarmDelete" + row.index
            visible: swipe.fraction > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.rightMargin: 16
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            width: swipe.fraction * swipe.revealWidth
            color: "#FFFF3B30"
            radius: 15
            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 8)
                text: L10n.tr("delete")
                font: labelMetrics.font
                color: "white"
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                horizontalAlignment: Text.AlignHCenter
            }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("delete")
            Accessible.onPressAction: row.list.remove(row.index)
            MouseArea { anchors.fill: parent; onClicked: row.list.remove(row.index) }
        }

        AlarmCell {
            id: cell
            objectName: "alarmCell" + row.index
            x: 16 + swipe.offset
            y: 6
            width: row.width - 32
            title: row.title
            time: row.time
            days: row.days
            theme: row.list ? row.list.theme : "black"
            TapHandler { onTapped: row.list.edit(row.index) }
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            property real lastX: 0
            onActiveChanged: active ? (lastX = centroid.position.x) : swipe.dragEnd(centroid.velocity.x)
            onCentroidChanged: if (active) { swipe.dragBy(centroid.position.x - lastX); lastX = centroid.position.x }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppColors.background

        ListView {
            id: list
            objectName: "alarmList"
            anchors.fill: parent
            anchors.topMargin: 10
            model: alarms.alarms
            bottomMargin: 80
            boundsBehavior: Flickable.StopAtBounds
            delegate: AlarmSwipeRow { list: alarms }
        }

        Text {
            objectName: "alarmEmptyText"
            anchors.centerIn: parent
            visible: alarms.count === 0
            text: L10n.tr("no_data")
            font: AppFont.regular(17)
            color: "#FF6C6C70"
        }

        Rectangle {
            objectName: "alarmAddButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 20
            anchors.bottomMargin: 20
            width: 42
            height: 42
            radius: 21
            color: alarms.theme
            AppImage {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: "icon_Add"
                color: "white"
            }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Add")
            Accessible.onPressAction: alarms.add()
            MouseArea { anchors.fill: parent; onClicked: alarms.add() }
        }
    }
}
