import QtQuick
import Sumavel

// Creates an e-mail account and sends the verification mail.
AppScaffold {
    id: page
    objectName: "signupScreen"

    SignupState {
        id: signup
        screen: page
    }

    title: L10n.tr("create_account")

    AccountFormBody {
        Text {
            width: parent.width
            text: L10n.tr("create_acc_des")
            font: AppFont.regular(15)
            color: "#FF3C3C43"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AccountInputBox {
            objectName: "signupFullName"
            onAccepted: signup.signup()
            imageName: "fullname_icon"
            placeholder: L10n.tr("full_name")
            maximumLength: 30
            onTextChanged: signup.fullName = text
        }
        AccountInputBox {
            objectName: "signupEmail"
            onAccepted: signup.signup()
            imageName: "email_icon"
            placeholder: L10n.tr("email")
            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: signup.email = text
        }
        AccountInputBox {
            objectName: "signupPassword"
            onAccepted: signup.signup()
            imageName: "password_icon"
            placeholder: L10n.tr("password")
            obscured: signup.passwordObscured
            toggleable: true
            onToggle: signup.passwordObscured = !signup.passwordObscured
            onTextChanged: signup.password = text
        }
        AccountInputBox {
            objectName: "signupConfirmation"
            onAccepted: signup.signup()
            imageName: "password_icon"
            placeholder: L10n.tr("confirm_pass")
            obscured: signup.confirmationObscured
            toggleable: true
            onToggle: signup.confirmationObscured = !signup.confirmationObscured
            onTextChanged: signup.confirmation = text
        }
        Row {
            width: parent.width
            spacing: 8
            AppImage {
                objectName: "signupAgreeBox"
                name: signup.agreed ? "select_box" : "unselect_box"
                width: 20; height: 20
                color: Prefs.themeInk
                Accessible.role: Accessible.CheckBox
                Accessible.name: L10n.tr("i_agree_to") + " " + L10n.tr("terms_service")
                Accessible.checkable: true
                Accessible.checked: signup.agreed
                Accessible.onPressAction: signup.agreed = !signup.agreed
                MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: signup.agreed = !signup.agreed }
            }
            Flow {
                width: parent.width - 28
                spacing: 4
                Text { text: L10n.tr("i_agree_to"); font: AppFont.regular(14); color: "#FF3C3C43" }
                Text {
                    objectName: "signupTermsLink"
                    text: L10n.tr("terms_service"); font: AppFont.semiBold(14); color: Prefs.themeInk
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: signup.openTerms()
                    MouseArea { anchors.fill: parent; onClicked: signup.openTerms() }
                }
                Text { text: L10n.tr("and"); font: AppFont.regular(14); color: "#FF3C3C43" }
            }
        }
        Text {
            objectName: "signupPrivacyLink"
            leftPadding: L10n.isRTL ? 0 : 28
            rightPadding: L10n.isRTL ? 28 : 0
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: L10n.tr("privacy_policy"); font: AppFont.semiBold(14); color: Prefs.themeInk
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: signup.openPrivacy()
            MouseArea { anchors.fill: parent; onClicked: signup.openPrivacy() }
        }
        AccountPrimaryButton {
            objectName: "signupButton"
            title: L10n.tr("signup")
            active: signup.signupEnabled
            onClicked: signup.signup()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Text { text: L10n.tr("already_account"); font: AppFont.regular(15); color: "#FF6C6C70" }
            Text {
                objectName: "signupLoginLink"
                text: L10n.tr("login"); font: AppFont.semiBold(15); color: Prefs.themeInk
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: signup.close()
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: signup.close() }
            }
        }
    }

    Component.onCompleted: signup.start()
}
