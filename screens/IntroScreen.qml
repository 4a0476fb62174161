import QtQuick
import Sumavel

// The six intro pages, swiped horizontally, with dots that follow the
// finger and the Start button on the last page. The arrow keys page too
// (towards the reading direction's end for the next page), and Return
// starts from the last page.
Rectangle {
    id: intro
    objectName: "introScreen"
    color: "white"

    // The list's current index follows swipes too, and moves at once (the
    // page slides after it).
    function page(step) {
        pager.currentIndex = Math.max(0, Math.min(pager.count - 1, pager.currentIndex + step))
    }
    focus: true
    Component.onCompleted: forceActiveFocus()
    // Return belongs to the Start button here, not to the window's dialogs.
    Keys.onShortcutOverride: (event) => event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                                         && introState.startVisible
    Keys.onPressed: (event) => {
        const forward = pager.effectiveLayoutDirection === Qt.RightToLeft ? Qt.Key_Left : Qt.Key_Right
        const backward = forward === Qt.Key_Right ? Qt.Key_Left : Qt.Key_Right
        if (event.key === forward || event.key === Qt.Key_PageDown) {
            intro.page(1)
        } else if (event.key === backward || event.key === Qt.Key_PageUp) {
            intro.page(-1)
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && introState.startVisible) {
            introState.start()
        } else {
            return
        }
        event.accepted = true
    }

    IntroState { id: introState }

    ListView {
        id: pager
        objectName: "introPager"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: footer.top
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: introState.pages
        delegate: Rectangle {
            objectName: "introPage" + index
            width: pager.width
            height: pager.height
            color: AppColors.background
            AppImage {
                objectName: "introImage" + index
                anchors.fill: parent
                anchors.topMargin: 60
                name: model.image
            }
        }
        onContentXChanged: introState.setScroll(contentX, width, effectiveLayoutDirection === Qt.RightToLeft)
        onWidthChanged: introState.setScroll(contentX, width, effectiveLayoutDirection === Qt.RightToLeft)
    }

    Text {
        objectName: "introTitle"
        anchors.top: parent.top
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: introState.title
        font.family: "Alatsi"
        font.pixelSize: 28
        color: "black"
    }

    Column {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        spacing: 20

        Row {
            objectName: "introDots"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: introState.pages
                delegate: Rectangle {
                    objectName: "introDot" + index
                    width: 10
                    height: 10
                    radius: 5
                    color: model.dotColor
                }
            }
        }

        Text {
            objectName: "introDescription"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 30
            anchors.rightMargin: 30
            height: 72
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: introState.description
            font.family: "Alatsi"
            font.pixelSize: 17
            color: "#404040"
        }

        Rectangle {
            objectName: "introStart"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 50
            radius: 25
            opacity: introState.startVisible ? 1 : 0
            enabled: introState.startVisible
            color: Prefs.themeInk
            Accessible.role: Accessible.Button
            Accessible.name: startLabel.text
            Accessible.ignored: !introState.startVisible
            Accessible.onPressAction: introState.start()

            Row {
                anchors.centerIn: parent
                spacing: 10
                AppImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    name: "IntroStart"
                    color: "white"
                }
                Text {
                    id: startLabel
                    objectName: "introStartLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Start"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    color: "white"
                }
            }
            MouseArea {
                objectName: "introStartButton"
                anchors.fill: parent
                onClicked: introState.start()
            }
        }
    }
}
