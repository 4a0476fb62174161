import QtQuick
import Sumavel

// The six intro pages, swiped horizontally, with dots that follow the
// finger and the Start button on the last page.
Rectangle {
    id: intro
    objectName: "introScreen"
    color: "white"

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
            color: Prefs.themeColor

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
