import QtQuick
import Sumavel

// Mails a password-reset link to the typed address.
AppScaffold {
    id: page
    objectName: "forgotPasswordScreen"

    ForgotPasswordState {
        id: reset
        screen: page
    }

    title: L10n.tr("forgot_password")

    AccountFormBody {
        Text {
            width: parent.width
            text: L10n.tr("forget_des")
            font: AppFont.regular(15)
            color: "#FF6C6C70"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        AccountInputBox {
            objectName: "forgotEmail"
            onAccepted: reset.submit()
            imageName: "email_icon"
            placeholder: L10n.tr("email")
            cornerRadius: 0
            input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextChanged: reset.email = text
        }
        AccountPrimaryButton {
            objectName: "forgotContinue"
            title: L10n.tr("Continue")
            onClicked: reset.submit()
        }
    }

    Component.onCompleted: reset.start()
}
