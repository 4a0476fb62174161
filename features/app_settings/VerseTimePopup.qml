import QtQuick
import QtQuick.Controls
import Sumavel

// The verse time pop-up: a 24-hour time wheel rising from the bottom,
// starting at the stored time; each time the wheel settles the time is
// stored. A tap outside closes it.
Item {
    id: popup
    objectName: "verseTimePopup"

    required property var screenState
    // Set once both wheels stand at the stored time.
    property bool ready: false

    MouseArea {
        objectName: "verseTimeOutside"
        anchors.fill: parent
        onClicked: popup.screenState.closeVerseTime()
        Rectangle { anchors.fill: parent; color: "#33000000" }
    }

    Rectangle {
        id: panel
        objectName: "verseTimePanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 260 + ScreenInsets.bottom
        color: "white"
        MouseArea { anchors.fill: parent } // keeps taps inside the panel

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            height: 260
            spacing: 8
            Tumbler {
                id: hours
                objectName: "verseHourWheel"
                height: parent.height
                width: 80
                model: 24
                currentIndex: popup.screenState.verseHour
                visibleItemCount: 5
                delegate: wheelText
                onMovingChanged: if (!moving && popup.ready) popup.screenState.setVerseTime(hours.currentIndex, minutes.currentIndex)
                onCurrentIndexChanged: if (!moving && popup.ready) popup.screenState.setVerseTime(hours.currentIndex, minutes.currentIndex)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: ":"
                font: AppFont.system(21)
                color: "black"
            }
            Tumbler {
                id: minutes
                objectName: "verseMinuteWheel"
                height: parent.height
                width: 80
                model: 60
                currentIndex: popup.screenState.verseMinute
                visibleItemCount: 5
                delegate: wheelText
                onMovingChanged: if (!moving && popup.ready) popup.screenState.setVerseTime(hours.currentIndex, minutes.currentIndex)
                onCurrentIndexChanged: if (!moving && popup.ready) popup.screenState.setVerseTime(hours.currentIndex, minutes.currentIndex)
            }
        }
    }

    Component {
        id: wheelText
        Text {
            required property int index
            text: (index < 10 ? "0" : "") + index
            font: AppFont.system(21)
            color: "black"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(Tumbler.displacement) / 3
        }
    }

    Component.onCompleted: ready = true
}
