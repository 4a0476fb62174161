import QtQuick
import Sumavel

// A 44-point bar in the theme colour with an optional text button on the
// left and one on the right (semi-bold when it stands alone).
//   ThemeToolbar { leftTitle: L10n.tr("cancel"); rightTitle: L10n.tr("done"); onLeftTapped: ...; onRightTapped: ... }
Rectangle {
    id: bar
    objectName: "themeToolbar"

    property string leftTitle
    property string rightTitle
    // True for a bar over the on-screen keyboard that only ends editing: a
    // hardware keyboard ends it by moving on, so its buttons are no Tab stops.
    property bool keyboardAccessory: false
    signal leftTapped()
    signal rightTapped()

    height: 44
    color: Prefs.themeInk
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Item {
        objectName: "themeToolbarLeft"
        visible: bar.leftTitle.length > 0
        anchors.left: parent.left
        height: parent.height
        width: Math.max(44, leftText.implicitWidth + 32)
        Text {
            id: leftText
            anchors.centerIn: parent
            text: bar.leftTitle
            font: AppFont.system(17)
            color: "white"
        }
        Accessible.role: Accessible.Button
        Accessible.name: bar.leftTitle
        Accessible.onPressAction: bar.leftTapped()
        MouseArea { anchors.fill: parent; KeyboardNavigation.skip: bar.keyboardAccessory; onClicked: bar.leftTapped() }
    }

    Item {
        objectName: "themeToolbarRight"
        anchors.right: parent.right
        height: parent.height
        width: Math.max(44, rightText.implicitWidth + 32)
        Text {
            id: rightText
            anchors.centerIn: parent
            text: bar.rightTitle
            font: AppFont.system(17, { weight: bar.leftTitle.length > 0 ? 400 : 600 })
            color: "white"
        }
        Accessible.role: Accessible.Button
        Accessible.name: bar.rightTitle
        Accessible.onPressAction: bar.rightTapped()
        MouseArea { anchors.fill: parent; KeyboardNavigation.skip: bar.keyboardAccessory; onClicked: bar.rightTapped() }
    }
}
