import QtQuick
import Sumavel

// The assistant's 60-point bar: the title centred in its top 45 points,
// the back button at the start and, when showHistory, the history button
// at the end. Always laid out left to right.
Rectangle {
    id: bar
    objectName: "quranAINavigationView"
    property string title
    property bool showHistory: false
    signal back()
    signal history()

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    height: 60
    color: QColors.quranAIBG

    Text {
        objectName: "quranAITitle"
        x: 45
        width: parent.width - 90
        height: 45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: bar.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font: AppFont.medium(20)
        color: "black"
    }

    QuranAISystemButton {
        objectName: "backButton"
        x: 10
        y: 10
        width: 25
        height: 25
        onClicked: bar.back()
        label: L10n.tr("Back")
        AppImage { name: "icon_GoBack"; width: 25; height: 25; color: "black" }
    }

    QuranAISystemButton {
        objectName: "quranAIHistoryButton"
        visible: bar.showHistory
        x: parent.width - 15 - 25
        y: 10
        width: 25
        height: 25
        onClicked: bar.history()
        label: L10n.tr("History")
        AppImage { anchors.centerIn: parent; name: "icon_history"; width: 24; height: 22; color: "black" }
    }
}
