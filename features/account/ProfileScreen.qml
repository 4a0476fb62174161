import QtQuick
import Sumavel

// The signed-in account: photo, name and e-mail, the editor, favourite
// verses and tasbihs, logout and deletion.
AppScaffold {
    id: page
    objectName: "profileScreen"

    ProfileState {
        id: profile
        screen: page
    }

    title: L10n.tr("profile")

    component OptionRow: Rectangle {
        id: row
        property string imageName
        property string label
        signal tapped()
        width: parent ? parent.width : 300
        height: 56
        radius: 12
        color: Qt.rgba(Prefs.themeColor.r, Prefs.themeColor.g, Prefs.themeColor.b, 0.05)
        border.width: 1
        border.color: Qt.rgba(Prefs.themeColor.r, Prefs.themeColor.g, Prefs.themeColor.b, 0.15)
        Row {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            AppImage { anchors.verticalCenter: parent.verticalCenter; name: row.imageName; width: 24; height: 24; color: Prefs.themeInk }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72
                text: row.label
                font: AppFont.medium(16)
                color: "black"
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
            }
            AppImage { anchors.verticalCenter: parent.verticalCenter; name: "arrow_right"; width: 16; height: 16; directional: true; color: "#FF6C6C70" }
        }
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.tapped()
        MouseArea { anchors.fill: parent; onClicked: row.tapped() }
    }

    component ActionButton: Rectangle {
        id: action
        property string imageName
        property string label
        property color ink
        signal tapped()
        width: parent ? parent.width : 300
        height: 46
        radius: 12
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppImage { anchors.verticalCenter: parent.verticalCenter; name: action.imageName; width: 20; height: 20; color: action.ink }
            Text { anchors.verticalCenter: parent.verticalCenter; text: action.label; font: AppFont.semiBold(16); color: action.ink }
        }
        Accessible.role: Accessible.Button
        Accessible.name: action.label
        Accessible.onPressAction: action.tapped()
        MouseArea { anchors.fill: parent; onClicked: action.tapped() }
    }

    AccountFormBody {
        spacing: 14
        ProfilePhoto {
            objectName: "profilePhoto"
            anchors.horizontalCenter: parent.horizontalCenter
            url: profile.photoUrl
        }
        Text {
            objectName: "profileName"
            width: parent.width
            text: profile.fullName
            font: AppFont.bold(20)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "profileEmail"
            width: parent.width
            text: profile.email
            font: AppFont.regular(15)
            color: "#FF6C6C70"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        OptionRow { objectName: "profileEdit"; imageName: "fullname_icon"; label: L10n.tr("edit_profile"); onTapped: profile.editProfile() }
        OptionRow { objectName: "profileFavorites"; imageName: "fav_quran_icon"; label: L10n.tr("favourite_Quran"); onTapped: profile.quranFavorites() }
        OptionRow { objectName: "profileTasbih"; imageName: "tasbih_icon"; label: L10n.tr("my_tasbih"); onTapped: profile.myTasbih() }
        Rectangle { width: parent.width; height: 1; color: "#FFE5E5EA" }
        ActionButton {
            objectName: "profileLogout"
            imageName: "logout_icon"; label: L10n.tr("logout"); ink: "#FF3A3A3C"
            color: Qt.rgba(Prefs.themeColor.r, Prefs.themeColor.g, Prefs.themeColor.b, 0.05)
            onTapped: profile.logout()
        }
        ActionButton {
            objectName: "profileDelete"
            imageName: "delete_icon"; label: L10n.tr("delete_account"); ink: "#FFFF3B30"
            color: "#FFFFECEB"
            onTapped: profile.deleteAccount()
        }
        Text {
            width: parent.width
            text: L10n.tr("delete_description")
            font: AppFont.regular(12)
            color: "#FF6C6C70"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }

    Component.onCompleted: profile.start()
}
