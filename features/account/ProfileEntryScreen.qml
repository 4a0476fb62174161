import QtQuick
import Sumavel

// The profile route: the login, the verification or the profile, chosen
// once when the page opens.
Rectangle {
    id: page
    objectName: "profileEntryScreen"
    color: AppColors.background

    ProfileEntryState {
        id: entry
        screen: page
    }

    Loader {
        anchors.fill: parent
        active: entry.mode === "login"
        sourceComponent: LoginScreen { routeArgs: ({ "isFromProfile": true }) }
    }
    Loader {
        anchors.fill: parent
        active: entry.mode === "verification"
        sourceComponent: EmailVerificationScreen { routeArgs: entry.verificationArgs }
    }
    Loader {
        anchors.fill: parent
        active: entry.mode === "profile"
        sourceComponent: ProfileScreen {}
    }

    Component.onCompleted: entry.start()
}
