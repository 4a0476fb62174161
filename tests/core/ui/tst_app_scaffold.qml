import QtQuick
import QtQuick.Controls
import QtTest
import Sumavel

Item {
    id: root
    width: 390
    height: 844

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: plainPage
        AppScaffold { title: "Home" }
    }
    Component {
        id: pageWithActions
        AppScaffold {
            property int adds: 0
            title: "Second"
            actions: [
                AppBarButton { objectName: "addAction"; name: "icon_Add"; onPressed: adds++ },
                AppBarButton { objectName: "shareAction"; name: "icon_share"; size: 18 }
            ]
        }
    }
    Component {
        id: handledBackPage
        AppScaffold {
            property int backs: 0
            title: "Handled"
            showBack: true
            onBack: backs++
        }
    }
    Component {
        id: shownBackPage
        AppScaffold { title: "Shown"; showBack: true }
    }
    Component {
        id: hiddenBackPage
        AppScaffold { title: "Hidden"; showBack: false }
    }
    Component {
        id: leadingPage
        AppScaffold {
            title: "Leading"
            leading: Component { Text { objectName: "closeText"; text: "Close" } }
        }
    }
    Component {
        id: largeColumnPage
        AppScaffold {
            title: "Settings"
            largeTitle: true
            Column {
                width: parent.width
                Repeater {
                    model: 30
                    Rectangle { width: 390; height: 60; color: index % 2 ? "#eeeeee" : "white" }
                }
            }
        }
    }
    Component {
        id: largeListPage
        AppScaffold {
            title: "Chapters"
            largeTitle: true
            ListView {
                objectName: "chapterList"
                anchors.fill: parent
                model: 60
                delegate: Text { height: 40; text: "Row " + index }
            }
        }
    }
    Component {
        id: largeWithoutTitle
        AppScaffold {
            largeTitle: true
            Rectangle { width: 100; height: 100 }
        }
    }
    Component {
        id: titleViewPage
        AppScaffold {
            title: "Plain"
            largeTitle: true
            titleView: Component { Text { objectName: "customTitle"; text: "Custom" } }
            Column { Rectangle { width: 100; height: 2000 } }
        }
    }

    TestCase {
        name: "AppScaffold"
        when: windowShown

        function init() {
            stack.clear(StackView.Immediate)
            Navigator.rootStack = stack
        }

        function push(component) {
            Navigator.pushOnRoot(component)
            return stack.currentItem
        }

        function test_titleAndBackButton() {
            const first = push(plainPage)
            compare(findChild(first, "barTitle").text, "Home")
            compare(findChild(first, "barTitle").font.family, "Roboto")
            compare(findChild(first, "barTitle").font.pixelSize, 18)
            compare(findChild(first, "barTitle").font.weight, 500)
            compare(findChild(first, "appBar").height, 44)
            verify(Qt.colorEqual(findChild(first, "appBar").color, "#ffffff"))
            verify(!findChild(first, "backButton").visible, "nothing to go back to")

            const second = push(pageWithActions)
            verify(findChild(second, "backButton").visible)
            compare(findChild(second, "barActions").children.length, 2)
            const add = findChild(second, "addAction")
            const share = findChild(second, "shareAction")
            compare(add.width, 44)
            compare(add.height, 44)
            compare(findChild(share, "barButtonImage").width, 18)
            mouseClick(add)
            compare(second.adds, 1)
            mouseClick(share) // no handler: inert
            compare(stack.depth, 2)
            mouseClick(findChild(second, "backButton"))
            compare(stack.depth, 1)
            compare(stack.currentItem, first)
        }

        function test_backButtonOnFirstPage() {
            const page = push(shownBackPage)
            verify(findChild(page, "backButton").visible)
            mouseClick(findChild(page, "backButton")) // nothing to close: nothing happens
            compare(stack.depth, 1)
            compare(stack.currentItem, page)
        }

        function test_backHandlerReplacesClosing() {
            push(plainPage)
            const page = push(handledBackPage)
            mouseClick(findChild(page, "backButton"))
            compare(page.backs, 1)
            compare(stack.depth, 2, "a handled back does not close the page")
        }

        function test_showBackFalseAndLeading() {
            push(plainPage)
            const hidden = push(hiddenBackPage)
            verify(!findChild(hidden, "backButton").visible)
            const leading = push(leadingPage)
            verify(!findChild(leading, "backButton").visible)
            verify(findChild(leading, "closeText") !== null)
        }

        function test_largeTitleHandsOverAt40() {
            const page = push(largeColumnPage)
            const middle = findChild(page, "barMiddle")
            const flick = findChild(page, "largeTitleScroll")
            const large = findChild(page, "largeTitle")
            verify(page.largeTitleMode)
            verify(large.visible)
            compare(large.text, "Settings")
            compare(large.font.pixelSize, 30)
            compare(findChild(page, "largeTitleHeader").height, 52)
            compare(middle.opacity, 0)
            flick.contentY = 39.9
            verify(!page.collapsed)
            flick.contentY = 40
            verify(page.collapsed)
            tryCompare(middle, "opacity", 1, 30000)
            flick.contentY = 12
            verify(!page.collapsed)
            tryCompare(middle, "opacity", 0, 30000)
        }

        function test_largeTitleRidesOnAListBody() {
            const page = push(largeListPage)
            const list = findChild(page, "chapterList")
            const header = findChild(page, "largeTitleHeader")
            compare(header.parent, list.contentItem)
            verify(!page.collapsed)
            compare(page.scrollOffset, 0)
            list.contentY = list.contentY + 45
            compare(page.scrollOffset, 45)
            verify(page.collapsed)
        }

        function test_largeTitleNeedsATitle() {
            const page = push(largeWithoutTitle)
            verify(!page.largeTitleMode)
            verify(!findChild(page, "largeTitleHeader").visible)
            compare(findChild(page, "barMiddle").opacity, 1)
        }

        function test_titleViewReplacesOnlyTheBarTitle() {
            const page = push(titleViewPage)
            verify(findChild(page, "customTitle") !== null)
            verify(!findChild(page, "barTitle").visible)
            compare(findChild(page, "largeTitle").text, "Plain")
        }
    }
}
