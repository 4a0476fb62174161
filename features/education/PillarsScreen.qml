import QtQuick
import QtQuick.Controls
import Sumavel

// The five pillars, one at a time: title, picture and description over the
// pillar background, stepped with two arrows. A split tablet on its side
// gets the wide layout: a panel with the pillar beside the description.
AppScaffold {
    id: page
    objectName: "pillarsScreen"

    property var routeArgs: 0
    readonly property color theme: Prefs.themeInk
    readonly property size screenSize: Qt.size(Window.width, Window.height)
    readonly property bool pad: Device.isPad(screenSize)
    readonly property bool wide: Device.isDuoLandscape(screenSize)
    readonly property var geo: pillars.layout(body.height, body.width, pad, Device.isDuoOpen(screenSize))
    readonly property var wideGeo: pillars.wideLayout(body.height)

    PillarsState {
        id: pillars
        startIndex: page.routeArgs
    }

    Component.onCompleted: pillars.opened()

    title: L10n.tr("Five Pillars of Islam")
    backgroundColor: "white"

    Item {
        id: body
        anchors.fill: parent
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // ---- the normal layout
        Item {
            id: normal
            anchors.fill: parent
            visible: !page.wide

            // The card: framed in white at its sides and foot, so it ends
            // inside the window.
            Rectangle {
                id: card
                objectName: "pillarsCard"
                width: parent.width
                height: Math.max(0, parent.height - page.geo.frame)
                color: page.theme
                clip: true
                readonly property bool alignTop: !page.pad && page.geo.compact
                readonly property real silhouetteTop: pillars.silhouetteTop(width, height, page.pad, alignTop)

                AppImage {
                    objectName: "pillarsBackground"
                    anchors.fill: parent
                    name: page.pad ? "pillerBackgroundIPad" : "pillerBackground"
                    fit: TintedImage.Cover
                    color: page.pad ? undefined : "white"
                    alignment: card.alignTop ? (Qt.AlignTop | Qt.AlignHCenter) : Qt.AlignCenter
                }
            }

            Rectangle {
                width: parent.width
                height: page.geo.band
                color: "white"
            }
            Rectangle {
                width: 30
                height: parent.height
                color: "white"
            }
            Rectangle {
                x: parent.width - 30
                width: 30
                height: parent.height
                color: "white"
            }

            // Scrims under the white title and description: the star pattern
            // behind them would leave too little contrast.
            Rectangle {
                x: pillarTitle.x + (pillarTitle.width - pillarTitle.contentWidth) / 2 - 10
                y: pillarTitle.y
                width: pillarTitle.contentWidth + 20
                height: pillarTitle.height
                radius: 10
                color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.9)
            }
            Rectangle {
                x: normalDescription.x
                y: normalDescription.y
                width: normalDescription.width
                height: Math.min(normalDescription.height, normalDescription.contentHeight)
                radius: 12
                color: Qt.rgba(page.theme.r, page.theme.g, page.theme.b, 0.9)
            }

            Text {
                id: pillarTitle
                objectName: "pillarTitle"
                x: page.geo.titleMargin
                y: page.geo.titleTop
                width: parent.width - 2 * page.geo.titleMargin
                height: 39
                text: pillars.title
                font: AppFont.system(30)
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.NoWrap
                fontSizeMode: page.geo.compact ? Text.HorizontalFit : Text.FixedSize
                minimumPixelSize: page.pad ? 12 : 11
            }

            AppImage {
                objectName: "pillarPicture"
                x: (parent.width - width) / 2
                y: page.geo.pictureTop
                width: page.geo.picture
                height: page.geo.picture
                name: pillars.picture
            }

            Flickable {
                id: normalDescription
                objectName: "pillarDescription"
                x: page.geo.sideMargin
                y: page.geo.descriptionTop
                width: parent.width - 2 * page.geo.sideMargin
                // Down to the silhouette at the card's foot, never over it.
                height: Math.max(0, Math.min(card.height, card.silhouetteTop) - y)
                contentWidth: width
                contentHeight: normalText.height + 16
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                TextEdit {
                    id: normalText
                    x: 5
                    y: 8
                    width: parent.width - 10
                    text: pillars.description
                    font: AppFont.regular(18)
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    readOnly: true
                    selectByMouse: true
                }
            }

            EducationArrowButton {
                objectName: "pillarPrevious"
                visible: pillars.canGoBack
                x: page.geo.arrowInset
                y: page.geo.pictureTop + page.geo.picture - 25
                imageName: "btnLeftArrow"
                label: L10n.tr("Previous")
                tint: page.theme
                onTapped: pillars.previous()
            }

            EducationArrowButton {
                objectName: "pillarNext"
                enabled: pillars.canGoForward
                x: parent.width - page.geo.arrowInset - width
                y: page.geo.pictureTop + page.geo.picture - 25
                imageName: "btnRightArrow"
                label: L10n.tr("Next")
                tint: page.theme
                onTapped: pillars.next()
            }
        }

        // ---- the wide layout
        Item {
            id: wideLayout
            anchors.fill: parent
            visible: page.wide
            readonly property real q: page.wideGeo.panelWidth
            readonly property real xh: page.wideGeo.panelHeight

            Item {
                id: panel
                x: 20
                width: wideLayout.q
                height: wideLayout.xh

                Rectangle {
                    x: 0.2 * wideLayout.q
                    y: 0.08 * wideLayout.xh
                    width: wideLayout.q - 0.4 * wideLayout.q
                    height: wideLayout.xh - 0.08 * wideLayout.xh - 0.045 * wideLayout.xh
                    color: page.theme
                }
                AppImage {
                    anchors.fill: parent
                    name: "pillerBackgroundIPad"
                    fit: TintedImage.Fill
                }
                Rectangle {
                    width: parent.width
                    height: 0.04 * wideLayout.xh
                    color: "white"
                }
                Item {
                    x: 0.25 * wideLayout.q
                    y: 0.32 * wideLayout.xh
                    width: wideLayout.q - 0.5 * wideLayout.q
                    height: wideLayout.xh - 0.32 * wideLayout.xh - 0.06 * wideLayout.xh

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 20

                        Text {
                            width: parent.width
                            text: pillars.title
                            font: AppFont.system(30)
                            color: "white"
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.NoWrap
                        }
                        AppImage {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: page.wideGeo.picture
                            height: page.wideGeo.picture
                            name: pillars.picture
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: Math.max(0, parent.width - 108) / 3
                            EducationArrowButton {
                                opacity: pillars.canGoBack ? 1 : 0
                                enabled: pillars.canGoBack
                                imageName: "btnLeftArrow"
                                label: L10n.tr("Previous")
                                tint: page.theme
                                onTapped: pillars.previous()
                            }
                            EducationArrowButton {
                                enabled: pillars.canGoForward
                                imageName: "btnRightArrow"
                                label: L10n.tr("Next")
                                tint: page.theme
                                onTapped: pillars.next()
                            }
                        }
                    }
                }
            }

            Flickable {
                x: wideLayout.q + 50
                width: Math.max(0, parent.width - x - 30)
                height: Math.min(parent.height, wideText.height + 16)
                anchors.verticalCenter: parent.verticalCenter
                contentWidth: width
                contentHeight: wideText.height + 16
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                TextEdit {
                    id: wideText
                    x: 5
                    y: 8
                    width: parent.width - 10
                    text: pillars.description
                    font: AppFont.regular(18)
                    color: page.theme
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    readOnly: true
                    selectByMouse: true
                }
            }
        }
    }
}
