import QtQuick
import Sumavel

// The on/off switch of the settings rows. It keeps no state: `value` comes
// from the store and a tap asks for the opposite through `toggled`. The
// knob sits at the right end when on, in every text direction.
Item {
    id: control

    property bool value: false
    property color onColor: Prefs.themeInk
    signal toggled(bool value)
    // What the switch turns on, for screen readers.
    property string label

    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: value
    Accessible.onPressAction: control.toggled(!control.value)
    Accessible.onToggleAction: control.toggled(!control.value)

    implicitWidth: 51
    implicitHeight: 31
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "white"
        border.width: 0.5
        border.color: AppColors.lightGrayBorder
    }

    Item {
        id: knob
        objectName: control.objectName + "_knob"
        width: 27
        height: 27
        y: 2
        x: control.value ? control.width - width - 2 : 2
        Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        SoftShadow {
            anchors.fill: parent
            cornerRadius: width / 2
            blurRadius: 8
            offsetY: 3
            color: "#26000000"
        }
        SoftShadow {
            anchors.fill: parent
            cornerRadius: width / 2
            blurRadius: 1
            offsetY: 3
            color: "#0F000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.value ? control.onColor : "#FF808080"
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: control.toggled(!control.value)
    }
}
