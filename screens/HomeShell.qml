import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sumavel

// The home shell: four tabs (today, tools, Quran, settings), each with its
// own navigation stack, and the tab bar along the bottom.
Rectangle {
    id: shell
    objectName: "homeShell"
    color: "white"

    HomeShellState { id: shellState }

    StackLayout {
        id: tabContent
        objectName: "tabContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: tabBar.top
        currentIndex: shellState.currentTab

        Repeater {
            model: shellState.tabs
            // Each tab keeps its own navigation stack.
            delegate: StackView {
                id: tabStack
                objectName: "tabNavigator" + index
                Component.onCompleted: tabStack.push(model.page.source, model.page.properties, StackView.Immediate)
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
                model: shellState.tabs
                delegate: Item {
                    id: tab
                    objectName: "tab" + index
                    readonly property bool active: shellState.currentTab === index
                    readonly property color tint: active ? Prefs.themeColor : "#999999"
                    width: tabBar.width / 4
                    height: tabBar.height

                    AppImage {
                        objectName: "tabIcon" + index
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 3
                        width: model.iconSize
                        height: model.iconSize
                        name: model.icon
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
                    Accessible.role: Accessible.PageTab
                    Accessible.name: model.label
                    Accessible.selected: tab.active
                    Accessible.onPressAction: shellState.currentTab = index
                    MouseArea {
                        objectName: "tabButton" + index
                        anchors.fill: parent
                        onClicked: shellState.currentTab = index
                    }
                }
            }
        }
    }

    Component.onCompleted: shellState.start(shell)
}
