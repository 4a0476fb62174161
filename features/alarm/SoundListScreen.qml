import QtQuick
import Sumavel

// The alarm tone list: eleven rows, the selected one checked; a tap plays
// the tone. "done" closes with the selected tone, "cancel" with nothing.
AppScaffold {
    id: page
    objectName: "soundListScreen"

    property var routeArgs

    title: L10n.tr("alarm_Sound")
    backgroundColor: "white"
    leading: Component {
        Text {
            objectName: "soundListCancel"
            leftPadding: 8
            rightPadding: 8
            text: L10n.tr("cancel")
            font: AppFont.regular(17)
            color: sounds.theme
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: sounds.cancel()
            TapHandler { onTapped: sounds.cancel() }
        }
    }
    actions: [
        Text {
            objectName: "soundListDone"
            leftPadding: 8
            rightPadding: 8
            height: 44
            verticalAlignment: Text.AlignVCenter
            text: L10n.tr("done")
            font: AppFont.semiBold(17)
            color: sounds.theme
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: sounds.done()
            TapHandler { onTapped: sounds.done() }
        }
    ]

    SoundListScreenState {
        id: sounds
        routeArgs: page.routeArgs
        screen: page
        onCloseRequested: tone => Navigator.closeScreen(page, tone)
    }

    ListView {
        objectName: "soundList"
        anchors.fill: parent
        model: sounds.tones
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: toneRow
            required property int index
            required property string name
            required property bool selected
            objectName: "soundRow" + index
            width: ListView.view.width
            height: 44
            Text {
                objectName: "soundName" + toneRow.index
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: toneRow.name
                font: AppFont.regular(17)
                color: "black"
                maximumLineCount: 1
            }
            AppImage {
                objectName: "soundCheck" + toneRow.index
                visible: toneRow.selected
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: "doneSound"
                color: sounds.theme
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                height: 0.5
                color: "#FFC6C6C8"
            }
            Accessible.role: Accessible.Button
            Accessible.name: toneRow.name
            Accessible.onPressAction: sounds.tap(toneRow.index)
            TapHandler { onTapped: sounds.tap(toneRow.index) }
        }
    }
}
