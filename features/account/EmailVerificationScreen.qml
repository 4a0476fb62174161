import QtQuick
import Sumavel

// Waits for the address to be verified through the mailed link.
AppScaffold {
    id: page
    objectName: "emailVerificationScreen"
    property var routeArgs

    EmailVerificationState {
        id: verification
        screen: page
        routeArgs: page.routeArgs
    }

    title: L10n.tr("verify_email")
    onBack: verification.back()

    AccountFormBody {
        spacing: 20
        Item { width: 1; height: 20 }
        AccountSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "envelope"
            size: 100
            color: Prefs.themeInk
        }
        Text {
            width: parent.width
            text: L10n.tr("verification_sent_description")
            font: AppFont.regular(15)
            color: "#FF6C6C70"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "verificationAddress"
            width: parent.width
            text: verification.userEmail
            font: AppFont.semiBold(16)
            color: Prefs.themeInk
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
        }
        AccountPrimaryButton {
            objectName: "verificationCheck"
            title: L10n.tr("check_verification")
            onClicked: verification.checkNow()
        }
        Text {
            objectName: "verificationResend"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.tr("resend_verification")
            font: AppFont.semiBold(15)
            color: Prefs.themeInk
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: verification.resend()
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: verification.resend() }
        }
    }

    Component.onCompleted: verification.start()
}
