import QtQuick
import Sumavel

// The tasbih list: the sign-in prompt while signed out, one card per tasbih
// (tap to count, swipe to delete) and the add button. Everything it shows
// and does comes from TasbihScreenState.
AppScaffold {
    id: page
    objectName: "tasbihScreen"

    readonly property color theme: Prefs.themeInk
    readonly property bool pad: Device.isPad(Qt.size(Window.width, Window.height))

    TasbihScreenState {
        id: tasbih
        screen: page
    }

    title: L10n.tr("tasbih")
    onBack: Navigator.closeScreen(page)
    Component.onCompleted: tasbih.start()

    Item {
        id: prompt
        objectName: "tasbihLoginPrompt"
        visible: !tasbih.signedIn
        width: parent.width
        height: tasbih.signedIn ? 5 : Math.ceil(promptText.implicitHeight) + 10

        Text {
            id: promptText
            objectName: "tasbihLoginText"
            anchors.centerIn: parent
            width: parent.width - 10
            height: parent.height - 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            maximumLineCount: 10
            textFormat: Text.RichText
            font: AppFont.regular(14)
            color: "black"
            text: tasbih.promptText
        }

        MouseArea {
            Accessible.role: Accessible.Button
            // Read as it shows, without its markup.
            Accessible.name: tasbih.promptText.replace(/<[^>]*>/g, "")
            Accessible.onPressAction: tasbih.login()
            anchors.fill: parent
            enabled: prompt.visible
            onClicked: tasbih.login()
        }
    }

    Rectangle {
        id: listArea
        anchors.top: prompt.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: ScreenInsets.bottom
        color: AppColors.background
        radius: 5

        ListView {
            id: list
            objectName: "tasbihList"
            anchors.fill: parent
            clip: true
            model: tasbih.rows
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 70

            delegate: SwipeToDelete {
                id: row
                required property int index
                required property string tasbihId
                required property string title
                required property string type
                required property string lastRecited
                required property int typeIndex
                required property string image
                objectName: "tasbihRow_" + index
                width: ListView.view.width
                height: 110
                label: L10n.tr("delete")
                deleteAction: () => tasbih.deleteRow(row.tasbihId)

                Rectangle {
                    objectName: "tasbihCard"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    radius: 15
                    color: ToolsColors.lightTheme
                    border.width: 1
                    border.color: ToolsColors.borderTheme

                    Item {
                        id: iconBox
                        anchors.left: parent.left
                        anchors.leftMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 60
                        AppImage {
                            objectName: "tasbihTypeIcon"
                            anchors.centerIn: parent
                            width: row.typeIndex === 2 ? 55 : 60
                            height: row.typeIndex === 2 ? 45 : 60
                            fit: TintedImage.Fill
                            name: row.image
                            color: page.theme
                        }
                    }

                    Column {
                        id: lines
                        anchors.left: iconBox.right
                        anchors.leftMargin: 15
                        anchors.right: chevron.left
                        anchors.rightMargin: 5
                        anchors.top: parent.top
                        anchors.topMargin: 15
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 15
                        spacing: 4
                        readonly property var sizes: page.pad ? [22, 20, 17] : [18, 17, 12]
                        readonly property real unit: (height - 8) / (Math.round(sizes[0] * 11.72) + Math.round(sizes[1] * 11.72) + Math.round(sizes[2] * 11.72))
                        readonly property int align: Text.AlignLeft // mirrored to the right in right-to-left languages

                        Text {
                            objectName: "tasbihTitle"
                            width: parent.width
                            height: lines.unit * Math.round(lines.sizes[0] * 11.72)
                            text: row.title
                            font: AppFont.bold(lines.sizes[0])
                            color: page.theme
                            wrapMode: Text.WordWrap
                            horizontalAlignment: lines.align
                            verticalAlignment: Text.AlignVCenter
                        }
                        Text {
                            objectName: "tasbihType"
                            width: parent.width
                            height: lines.unit * Math.round(lines.sizes[1] * 11.72)
                            text: row.type
                            font: AppFont.medium(lines.sizes[1])
                            color: "black"
                            wrapMode: Text.WordWrap
                            horizontalAlignment: lines.align
                            verticalAlignment: Text.AlignVCenter
                        }
                        Text {
                            objectName: "tasbihLastRecited"
                            width: parent.width
                            height: lines.unit * Math.round(lines.sizes[2] * 11.72)
                            text: row.lastRecited
                            font: AppFont.regular(lines.sizes[2])
                            color: "black"
                            wrapMode: Text.WordWrap
                            horizontalAlignment: lines.align
                            verticalAlignment: Text.AlignVCenter
                        }
                    }

                    AppImage {
                        id: chevron
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 14
                        name: "icon_GoRight"
                        color: "#FFACACAC"
                        directional: true
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: tasbih.openRow(row.index)
                    }
                }
            }
        }

        Text {
            objectName: "tasbihEmpty"
            visible: tasbih.empty
            anchors.centerIn: parent
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: L10n.tr("tasbih_no_data")
            font: AppFont.regular(17)
            color: "black"
        }

        Rectangle {
            objectName: "tasbihAddButton"
            LayoutMirroring.enabled: false // at the right edge in every language
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 15
            width: 42
            height: 42
            radius: 21
            color: page.theme
            AppImage {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: "icon_Add"
                color: "white"
            }
            MouseArea {
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("add_tasbih")
                Accessible.onPressAction: tasbih.add()
                anchors.fill: parent
                onClicked: tasbih.add()
            }
        }
    }
}
