import QtQuick
import Sumavel

// The information page: feedback, sharing, rating, more apps, the privacy
// policy, the social pages and the version line.
AppScaffold {
    id: page
    objectName: "infoScreen"

    InfoScreenState {
        id: info
        screen: page
    }

    title: L10n.tr("info")
    backgroundColor: AppColors.named("ColorBackground")

    Column {
        id: body
        width: parent ? parent.width : 0
        topPadding: 20
        bottomPadding: 30
        spacing: 8

        Text {
            objectName: "infoSectionHeader"
            x: 36
            width: body.width - 72
            horizontalAlignment: Text.AlignLeft
            text: L10n.tr("info").toUpperCase()
            font: AppFont.system(13)
            color: "#FF6D6D72"
        }
        Column {
            x: 20
            width: body.width - 40
            InfoRow { objectName: "infoContactUs"; width: parent.width; first: true; image: "info_contactus"; title: L10n.tr("contact_us"); onTapped: info.contactUs() }
            InfoRow { objectName: "infoShareApp"; width: parent.width; image: "info_shareapp"; title: L10n.tr("share_app"); onTapped: info.shareApp() }
            InfoRow { objectName: "infoRate"; width: parent.width; image: "info_rate"; title: L10n.tr("rate_this_app"); onTapped: info.rateApp() }
            InfoRow { objectName: "infoMoreApps"; width: parent.width; last: true; image: "moreapps"; title: L10n.tr("more_apps"); onTapped: info.moreApps() }
        }

        Item { width: 1; height: 16 }
        Text {
            objectName: "licensesSectionHeader"
            x: 36
            width: body.width - 72
            horizontalAlignment: Text.AlignLeft
            text: L10n.tr("licenses").toUpperCase()
            font: AppFont.system(13)
            color: "#FF6D6D72"
        }
        InfoRow { objectName: "infoPrivacy"; x: 20; width: body.width - 40; first: true; last: true; image: "privacy"; title: L10n.tr("privacy"); onTapped: info.privacy() }

        Item { width: 1; height: 24 }
        Text {
            objectName: "followUs"
            width: body.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr("Follow us on")
            font: AppFont.system(17, { weight: 600 })
            color: "black"
        }
        Row {
            objectName: "socialButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 18
            Repeater {
                model: [
                    { name: "icon_facebook_round", label: "Facebook", social: InfoScreenState.Facebook },
                    { name: "icon_instagram_round", label: "Instagram", social: InfoScreenState.Instagram },
                    { name: "icon_twitter_round", label: "Twitter", social: InfoScreenState.Twitter },
                    { name: "Icon_OurwebSite", label: L10n.tr("more_apps"), social: -1 }
                ]
                delegate: AppImage {
                    required property var modelData
                    objectName: "social_" + modelData.name
                    width: 44
                    height: 44
                    name: modelData.name
                    Accessible.role: modelData.social < 0 ? Accessible.Link : Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.onPressAction: modelData.social < 0 ? info.openWebsite() : info.openSocial(modelData.social)
                    MouseArea { anchors.fill: parent; onClicked: modelData.social < 0 ? info.openWebsite() : info.openSocial(modelData.social) }
                }
            }
        }
        Text {
            objectName: "versionText"
            width: body.width
            horizontalAlignment: Text.AlignHCenter
            text: info.versionText
            font: AppFont.system(12)
            color: "#FF6C6C70"
        }
    }

    Component.onCompleted: info.open()
}
