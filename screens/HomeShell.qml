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
    readonly property bool pad: Device.isPad(Qt.size(width, height))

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
                // The root page: built when the tab is first chosen, and on a
                // launch straight to a page only once the shell builds its
                // tabs (see tabsReady).
                readonly property bool filled: shellState.tabsReady && shellState.currentTab === index
                onFilledChanged: if (filled && tabStack.depth === 0) tabStack.push(model.page.source, model.page.properties, StackView.Immediate)
                Component.onCompleted: if (filled && tabStack.depth === 0) tabStack.push(model.page.source, model.page.properties, StackView.Immediate)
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
                    readonly property color tint: active ? Prefs.themeInk : "#767676"
                    width: tabBar.width / 4
                    height: tabBar.height

                    // Phones stack the label under the icon; tablets set it
                    // beside the icon in a larger size.
                    Grid {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: shell.pad ? undefined : parent.top
                        anchors.topMargin: 3
                        anchors.verticalCenter: shell.pad ? parent.verticalCenter : undefined
                        columns: shell.pad ? 2 : 1
                        columnSpacing: 8
                        // The phone's label sits 2 points above the bar's bottom.
                        rowSpacing: shell.pad ? 0 : Math.max(0, tab.height - 5 - model.iconSize - tabLabel.implicitHeight)
                        verticalItemAlignment: Grid.AlignVCenter
                        horizontalItemAlignment: Grid.AlignHCenter
                        AppImage {
                            objectName: "tabIcon" + index
                            width: model.iconSize
                            height: model.iconSize
                            name: model.icon
                            color: tab.tint
                        }
                        Text {
                            id: tabLabel
                            objectName: "tabLabel" + index
                            text: model.label
                            font.pixelSize: shell.pad ? 14 : 11
                            color: tab.tint
                        }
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
