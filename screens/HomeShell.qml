import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Sumavel

// The home shell: four tabs (today, tools, Quran, settings), each with its
// own navigation stack, and the tab bar along the bottom.
Rectangle {
    id: shell
    objectName: "homeShell"
    color: "white"

    HomeShellState { id: state }

    StackLayout {
        id: tabContent
        objectName: "tabContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: tabBar.top
        currentIndex: state.currentTab

        Repeater {
            model: state.tabs
            delegate: Navigator {
                objectName: "tabNavigator" + index
                rootPage: model.page
            }
        }
    }

    Rectangle {
        id: tabBar
        objectName: "tabBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 50
        color: "white"

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 0.5
            color: Qt.rgba(0, 0, 0, 0.3)
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: state.tabs
                delegate: Item {
                    id: tab
                    objectName: "tab" + index
                    readonly property bool active: state.currentTab === index
                    readonly property color tint: active ? Prefs.themeColor : "#999999"
                    width: tabBar.width / 4
                    height: tabBar.height

                    Image {
                        id: icon
                        objectName: "tabIcon" + index
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 3
                        width: Math.min(model.iconSize, 30)
                        height: width
                        fillMode: Image.PreserveAspectFit
                        source: model.icon
                        sourceSize: Qt.size(width * 3, height * 3)
                        visible: false
                    }
                    ColorOverlay {
                        anchors.fill: icon
                        source: icon
                        color: tab.tint
                    }
                    Text {
                        objectName: "tabLabel" + index
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 2
                        text: model.label
                        font.pixelSize: 10
                        color: tab.tint
                    }
                    MouseArea {
                        objectName: "tabButton" + index
                        anchors.fill: parent
                        onClicked: state.currentTab = index
                    }
                }
            }
        }
    }

    Component.onCompleted: state.start(shell)
}
