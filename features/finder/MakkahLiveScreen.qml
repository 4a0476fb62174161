import QtQuick
import Sumavel

// The Makkah live page: a strip with the slide button and the title, then
// white below. The strip takes the theme colour, so that its white title
// can be read on the white page.
AppScaffold {
    id: page
    objectName: "makkahLiveScreen"

    backgroundColor: AppColors.background

    // A 50-point strip: the bottom of a 70-point area, clipped.
    Item {
        id: strip
        objectName: "makkahLiveStrip"
        width: parent.width
        height: 50
        clip: true

        Rectangle {
            objectName: "makkahLiveStripBackground"
            anchors.fill: parent
            color: Prefs.themeInk
        }

        Item {
            width: parent.width
            height: 70
            y: strip.height - height

            Item {
                objectName: "makkahLiveSlideButton"
                anchors.left: parent.left
                anchors.leftMargin: 15
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                width: 35
                height: 35
                AppImage {
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    name: "icon_Slide"
                }
                MouseArea {
                    anchors.fill: parent // does nothing, like the page it stands for
                }
            }

            Text {
                objectName: "makkahLiveTitle"
                anchors.left: parent.left
                anchors.leftMargin: 55
                anchors.right: parent.right
                anchors.rightMargin: 55
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                height: 30
                text: L10n.sb("Main", "WAA-6n-Te9", "text", "Makkah Live")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font: AppFont.regular(20)
                color: "white"
            }
        }
    }

    Rectangle {
        objectName: "makkahLiveBody"
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: "white"
    }
}
