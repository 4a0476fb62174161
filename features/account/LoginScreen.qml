import QtQuick
import Sumavel

// Sign-in with e-mail and password, Google or Apple; links to sign-up and
// password reset.
AppScaffold {
    id: page
    objectName: "loginScreen"
    property var routeArgs

    LoginState {
        id: login
        screen: page
        routeArgs: page.routeArgs
    }

    title: L10n.tr("login")
    actions: [
        Item {
            objectName: "loginCloseButton"
            visible: login.presented
            width: visible ? 44 : 0; height: 44
            AccountSymbol { anchors.centerIn: parent; name: "xmark"; size: 28; color: "#FFC7C7CC" }
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr("Close")
            Accessible.onPressAction: login.close()
            MouseArea { anchors.fill: parent; onClicked: login.close() }
        }
    ]

    AccountFormBody {
        Text {
            width: parent.width
            text: L10n.tr("login_dec")
            font: AppFont.regular(15)
            color: "#FF3C3C43"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        AccountInputBox {
            objectName: "loginEmail"
            onAccepted: login.login()
            imageName: "email_icon"
            placeholder: L10n.tr("email")
            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: login.email = text
        }
        AccountInputBox {
            objectName: "loginPassword"
            onAccepted: login.login()
            imageName: "password_icon"
            placeholder: L10n.tr("password")
            obscured: login.obscured
            toggleable: true
            onToggle: login.toggleObscured()
            onTextChanged: login.password = text
        }
        Text {
            objectName: "loginForgotPassword"
            width: parent.width
            text: L10n.tr("forgot_password?")
            font.underline: true
            font.pixelSize: 14
            color: Prefs.themeInk
            horizontalAlignment: Text.AlignRight
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: login.openForgotPassword()
            MouseArea { anchors.fill: parent; onClicked: login.openForgotPassword() }
        }
        AccountPrimaryButton {
            objectName: "loginButton"
            title: L10n.tr("login")
            onClicked: login.login()
        }
        Row {
            objectName: "loginSignupLine"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text { text: L10n.tr("don’t_account"); font: AppFont.regular(15); color: "#FF6C6C70" }
            Text {
                objectName: "loginSignupLink"
                text: L10n.tr("signup")
                font: AppFont.semiBold(15)
                color: Prefs.themeInk
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: login.openSignup()
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: login.openSignup() }
            }
        }
        Rectangle { width: parent.width; height: 1; color: "#FFD1D1D6" }
        Text {
            width: parent.width
            text: L10n.tr("continue_account")
            font: AppFont.regular(15)
            color: "#FF3C3C43"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            AppImage {
                objectName: "loginGoogle"
                name: "google_icon"; width: 53; height: 53
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Sign in with Google")
                Accessible.onPressAction: login.googleSignIn()
                MouseArea { anchors.fill: parent; onClicked: login.googleSignIn() }
            }
            AppImage {
                objectName: "loginApple"
                name: "apple_icon"; width: 53; height: 53
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr("Sign in with Apple")
                Accessible.onPressAction: login.appleSignIn()
                MouseArea { anchors.fill: parent; onClicked: login.appleSignIn() }
            }
        }
    }
}
