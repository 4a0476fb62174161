import QtQuick
import QtQuick.Controls
import Sumavel

// The education home: the guides to wudu and salah and the five pillars,
// in sections of cells. Where everything goes comes from EducationState.
AppScaffold {
    id: page
    objectName: "educationScreen"

    readonly property color theme: Prefs.themeInk

    EducationState {
        id: education
        screen: page
        contentWidth: list.width
        pad: Device.isPad(Qt.size(Window.width, Window.height))
    }

    Component.onCompleted: education.opened()

    title: L10n.tr("Islamic Education")
    backgroundColor: AppColors.background

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 10
        color: "white"

        Flickable {
            id: list
            objectName: "educationList"
            anchors.fill: parent
            contentWidth: width
            contentHeight: education.contentHeight + ScreenInsets.bottom
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Repeater {
                model: education.items
                delegate: Item {
                    id: entry
                    required property bool header
                    required property int section
                    required property int cellIndex
                    required property string title
                    required property string icon
                    required property bool tinted
                    required property real itemX
                    required property real itemY
                    required property real itemWidth
                    required property real itemHeight

                    objectName: header ? "educationHeader_" + section : "educationCell_" + section + "_" + cellIndex
                    x: itemX
                    y: itemY
                    width: itemWidth
                    height: itemHeight

                    UIKitText {
                        objectName: "sectionTitle"
                        visible: entry.header
                        anchors.fill: parent
                        text: entry.title
                        font: AppFont.medium(16)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        verticalAlignment: Text.AlignVCenter
                    }

                    Rectangle {
                        objectName: "cellBox"
                        visible: !entry.header
                        y: 2
                        width: entry.width
                        height: entry.width
                        radius: 15
                        color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.05)
                        border.width: 1
                        border.color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.15)

                        AppImage {
                            objectName: "cellIcon"
                            anchors.centerIn: parent
                            width: parent.width * 0.65
                            height: parent.height * 0.65
                            name: entry.icon
                            color: entry.tinted ? page.theme : undefined
                        }
                    }

                    UIKitText {
                        objectName: "cellTitle"
                        visible: !entry.header
                        x: 5
                        y: 2 + entry.width + 5
                        width: entry.width - 10
                        height: entry.height - y - 2
                        text: entry.title
                        font: AppFont.regular(15)
                        color: "#404040"
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }

                    MouseArea {
                        Accessible.role: Accessible.Button
                        Accessible.name: entry.title
                        Accessible.onPressAction: education.select(entry.section, entry.cellIndex)
                        enabled: !entry.header
                        anchors.fill: parent
                        onClicked: education.select(entry.section, entry.cellIndex)
                    }
                }
            }
        }
    }
}
