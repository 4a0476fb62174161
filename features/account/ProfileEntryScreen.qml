import QtQuick
import QtQuick.Controls
import Sumavel

// The profile route: the login, the verification or the profile, chosen
// once when the page opens.
Rectangle {
    id: page
    objectName: "profileEntryScreen"
    color: AppColors.background
    // The screen shown inside is not the navigator's page itself: it gets
    // the back button from this page's place in the navigator.
    readonly property var backShown: StackView.view ? StackView.view.depth > 1 : undefined

    ProfileEntryState {
        id: entry
        screen: page
    }

    Loader {
        anchors.fill: parent
        active: entry.mode === "login"
        sourceComponent: LoginScreen { routeArgs: ({ "isFromProfile": true }); showBack: page.backShown }
    }
    Loader {
        anchors.fill: parent
        active: entry.mode === "verification"
        sourceComponent: EmailVerificationScreen { routeArgs: entry.verificationArgs; showBack: page.backShown }
    }
    Loader {
        anchors.fill: parent
        active: entry.mode === "profile"
        sourceComponent: ProfileScreen { showBack: page.backShown }
    }

    Component.onCompleted: entry.start()
}
