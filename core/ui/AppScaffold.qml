import QtQuick
import QtQuick.Controls
import Sumavel

// The page frame of a screen: a 44-point bar (back button or `leading`,
// the title or `titleView`, the `actions`) above the body, with an optional
// large title that scrolls away with the content and hands over to the bar
// title from 40 points of scroll on.
//
//   AppScaffold {
//       title: L10n.tr("Settings")
//       largeTitle: true
//       actions: [ AppBarButton { name: "icon_Add"; onPressed: ... } ]
//       Column { ... }          // the body (default property)
//   }
//
// Body: the children. In large-title mode a body whose one child is a
// Flickable (a ListView, ...) is scrolled by that Flickable, the large title
// riding at the top of its content; any other body is put in a Flickable of
// the scaffold and must give its children their heights (a Column, ...).
// showBack: undefined (default) shows the back button exactly when the page
// can be closed by a pop. back(): the signal of the back button; without a
// handler connected the button closes the page when it can go back.
Rectangle {
    id: scaffold

    property string title
    property Component titleView: null
    property bool largeTitle: false
    property var showBack: undefined
    property Component leading: null
    property list<Item> actions
    property color backgroundColor: AppColors.background
    default property alias body: bodyArea.data

    // The back button's action. With no handler connected the button closes
    // the page when its navigator can go back, and does nothing otherwise.
    signal back()

    // Whether the page was built in large-title mode (decided once).
    readonly property bool largeTitleMode: d.largeTitleMode
    // Offset of the tracked scroll, and whether the bar title took over.
    readonly property real scrollOffset: titleState.offset
    readonly property bool collapsed: titleState.collapsed
    // The width the bar leaves between its buttons for the title or titleView.
    readonly property real titleRoom: middle.width
    readonly property bool backVisible: showBack === undefined || showBack === null
                                        ? d.canGoBack : showBack === true

    color: backgroundColor

    QtObject {
        id: d
        property bool largeTitleMode: false
        property Item tracker: null
        property Item stack: null
        property bool topInsetConsumed: false
        readonly property bool canGoBack: (scaffold.StackView.view ? scaffold.StackView.view.depth
                                                                   : (stack ? stack.depth : 0)) > 1
        function offsetOf(f) {
            return f.contentY - f.originY + f.topMargin
        }
    }

    LargeTitleState {
        id: titleState
        offset: d.tracker ? d.offsetOf(d.tracker) : 0
    }

    function pressBack() {
        if (QmlSignals.hasHandler(scaffold, "back")) {
            back()
            return
        }
        if (Navigator.canGoBack(scaffold))
            Navigator.closeScreen(scaffold)
    }

    Item {
        id: safe
        anchors.fill: parent
        anchors.topMargin: d.topInsetConsumed ? 0 : ScreenInsets.top
        anchors.bottomMargin: ScreenInsets.bottom

        Rectangle {
            id: bar
            objectName: "appBar"
            width: parent.width
            height: 44
            color: AppColors.background
            z: 1

            Row {
                id: leadingRow
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height

                Loader {
                    objectName: "barLeading"
                    active: scaffold.leading !== null
                    sourceComponent: scaffold.leading
                    anchors.verticalCenter: parent.verticalCenter
                }

                AppBarButton {
                    objectName: "backButton"
                    visible: scaffold.leading === null && scaffold.backVisible
                    name: "icon_GoBack"
                    label: L10n.tr("Back")
                    directional: true
                    size: 24
                    color: "black"
                    anchors.verticalCenter: parent.verticalCenter
                    onPressed: scaffold.pressBack()
                }
            }

            Row {
                id: trailingRow
                objectName: "barActions"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                children: scaffold.actions
            }

            Item {
                id: middle
                objectName: "barMiddle"
                // Centred in the bar, 8 points clear of the wider side.
                readonly property real side: Math.max(leadingRow.width, trailingRow.width) + 8
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.max(0, parent.width - 2 * side)
                height: parent.height
                opacity: !d.largeTitleMode || titleState.collapsed ? 1 : 0
                Behavior on opacity {
                    enabled: d.largeTitleMode
                    NumberAnimation { duration: 150 }
                }

                Loader {
                    objectName: "barTitleView"
                    anchors.centerIn: parent
                    active: scaffold.titleView !== null
                    sourceComponent: scaffold.titleView
                }

                Text {
                    objectName: "barTitle"
                    anchors.fill: parent
                    visible: scaffold.titleView === null && scaffold.title.length > 0
                    text: scaffold.title
                    font: AppFont.medium(18)
                    color: "black"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        Item {
            id: bodyViewport
            objectName: "scaffoldBody"
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true

            Flickable {
                id: ownScroll
                objectName: "largeTitleScroll"
                anchors.fill: parent
                interactive: d.largeTitleMode && d.tracker === ownScroll
                contentWidth: width
                contentHeight: d.largeTitleMode && d.tracker === ownScroll
                               ? largeHeader.height + bodyArea.height : height
                boundsBehavior: Flickable.StopAtBounds

                Item {
                    id: bodyArea
                    objectName: "scaffoldBodyArea"
                    y: d.largeTitleMode && d.tracker === ownScroll ? largeHeader.height : 0
                    width: ownScroll.width
                    // The lowest edge of the body's children.
                    readonly property real contentBottom: {
                        let bottom = 0
                        for (let i = 0; i < children.length; ++i)
                            bottom = Math.max(bottom, children[i].y + children[i].height)
                        return bottom
                    }
                    height: d.largeTitleMode && d.tracker === ownScroll
                            ? Math.max(contentBottom, ownScroll.height - largeHeader.height)
                            : ownScroll.height
                }
            }
        }
    }

    // The edge swipe that closes a page pushed with a transition: a drag
    // from the leading edge across a third of the page.
    MouseArea {
        id: edgeSwipe
        objectName: "edgeSwipe"
        // The back gesture: for screen readers, the back button's action
        // where the bar shows none (else they would hear "Back" twice).
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr("Back")
        Accessible.onPressAction: scaffold.pressBack()
        Accessible.ignored: !d.canGoBack || (scaffold.leading === null && scaffold.backVisible)
        // The keyboard goes back with Escape.
        KeyboardNavigation.skip: true
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: safe.anchors.topMargin + 44
        width: 20
        enabled: d.canGoBack
        property real startX: 0
        onPressed: (mouse) => startX = mapToItem(scaffold, mouse.x, 0).x
        onReleased: (mouse) => {
            const x = mapToItem(scaffold, mouse.x, 0).x
            const travelled = scaffold.LayoutMirroring.enabled ? startX - x : x - startX
            if (travelled > scaffold.width / 3 && Navigator.canSwipeBack(scaffold))
                Navigator.closeScreen(scaffold)
        }
    }

    // The large title strip; it rides at the top of the tracked content.
    Rectangle {
        id: largeHeader
        objectName: "largeTitleHeader"
        visible: d.largeTitleMode
        parent: d.tracker ? d.tracker.contentItem : scaffold
        y: d.tracker === ownScroll ? 0 : -height
        width: parent ? parent.width : 0
        height: 52
        color: AppColors.background

        Text {
            objectName: "largeTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottomMargin: 8
            text: scaffold.title
            font: AppFont.medium(30)
            color: "black"
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft // mirrored right to left, whatever the title's script
            maximumLineCount: 1
        }
    }

    Component.onCompleted: {
        // The page is placed in its StackView once created; look after that.
        Qt.callLater(() => {
            d.stack = Navigator.nearestStack(scaffold)
            d.topInsetConsumed = Navigator.topInsetConsumed(scaffold)
        })
        if (largeTitle && title.length > 0) {
            d.largeTitleMode = true
            const kids = bodyArea.children
            const flick = kids.length === 1 && kids[0].contentItem !== undefined
                          && kids[0].contentY !== undefined ? kids[0] : null
            if (flick) {
                flick.topMargin = flick.topMargin + largeHeader.height
                flick.contentY = flick.originY - flick.topMargin
                d.tracker = flick
            } else {
                d.tracker = ownScroll
            }
        }
    }
}
