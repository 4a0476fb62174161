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
        id: page
        AppScaffold {
            id: scaffoldPage
            property string label
            property int taps: 0
            title: label
            MouseArea {
                anchors.fill: parent
                onClicked: scaffoldPage.taps++
            }
        }
    }

    Component {
        id: clearPage
        Item {}
    }

    TestCase {
        name: "Navigation"
        when: windowShown

        function init() {
            stack.clear(StackView.Immediate)
            Navigator.rootStack = stack
            Navigator.pushOnRoot(page, false, { label: "Tabs" })
        }

        function test_pushWithoutAnimationIsImmediate() {
            const home = stack.currentItem
            const result = Navigator.pushScreen(findChild(home, "appBar"), page, false, { label: "Detail" })
            // No transition in either direction: shown and removed at once.
            verify(!stack.busy)
            compare(stack.currentItem.title, "Detail")
            compare(stack.currentItem.x, 0)
            verify(!result.done)
            Navigator.closeScreen(findChild(stack.currentItem, "barTitle"), 42)
            verify(!stack.busy)
            compare(stack.depth, 1)
            tryCompare(result, "done", true, 30000)
            compare(result.value, 42)
        }

        function test_animatedPushSlides() {
            Navigator.pushScreen(stack.currentItem, page, true, { label: "Slide" })
            verify(stack.busy)
            tryCompare(stack, "busy", false, 30000)
            compare(stack.currentItem.title, "Slide")
            Navigator.closeScreen(stack.currentItem)
            verify(stack.busy, "an animated page closes with its transition")
            tryCompare(stack, "depth", 1, 30000)
        }

        function test_resultCallbackRunsWithTheValue() {
            let got = "none"
            Navigator.pushScreen(stack.currentItem, page, false, { label: "Pick" }).then(v => got = v)
            Navigator.closeScreen(stack.currentItem, "Lahore")
            tryVerify(() => got === "Lahore", 30000)
        }

        function test_presentSlidesUpAndKeepsPagesBelow() {
            const home = stack.currentItem
            const result = Navigator.presentScreen(home, page, { label: "Presented" })
            const presented = findChild(root, "presentedScreen")
            verify(presented !== null)
            const frame = findChild(presented, "presentationFrame")
            verify(frame.y > 0, "starts below")
            tryCompare(frame, "y", 0, 30000)
            verify(home.visible, "the page below stays drawn")
            const shown = presented.page
            compare(shown.title, "Presented")
            verify(!findChild(shown, "backButton").visible, "the presented page is the first of its stack")

            // Pages pushed from inside stay inside the presentation.
            Navigator.pushScreen(shown, page, false, { label: "Inner" })
            compare(presented.stackView.depth, 2)
            compare(stack.depth, 1)
            mouseClick(findChild(presented.stackView.currentItem, "backButton"))
            compare(presented.stackView.depth, 1)

            Navigator.closeScreen(shown, "done")
            verify(frame.y < 1, "closing slides down")
            tryVerify(() => frame.y > 100, 30000)
            tryCompare(result, "done", true, 30000)
            compare(result.value, "done")
            compare(findChild(root, "presentedScreen"), null)
        }

        function test_edgeSwipeClosesAnimatedPages() {
            Navigator.pushScreen(stack.currentItem, page, false, { label: "Instant" })
            const instant = stack.currentItem
            Navigator.pushScreen(instant, page, true, { label: "Slid" })
            tryCompare(stack, "busy", false, 30000)
            const slid = stack.currentItem
            const edge = findChild(slid, "edgeSwipe")
            verify(edge.enabled)
            mouseDrag(edge, 5, 100, 60, 0) // a short swipe: stays
            compare(stack.depth, 3)
            mousePress(edge, 5, 100)
            mouseMove(slid, 100, 150)
            mouseRelease(slid, 200, 150)
            tryCompare(stack, "depth", 2, 30000)
            tryCompare(stack, "busy", false, 30000)
            compare(stack.currentItem, instant)
            // A page shown without a transition is not swiped away.
            const edge2 = findChild(instant, "edgeSwipe")
            mousePress(edge2, 5, 100)
            mouseMove(instant, 100, 150)
            mouseRelease(instant, 200, 150)
            wait(50)
            compare(stack.depth, 2)
        }

        function test_pagesBelowAPresentationTakeNoTouches() {
            const home = stack.currentItem
            mouseClick(root, 200, 300)
            compare(home.taps, 1)
            const result = Navigator.presentScreen(home, clearPage)
            const presented = findChild(root, "presentedScreen")
            tryCompare(presented, "progress", 1, 30000)
            mouseClick(root, 200, 300) // through the see-through page
            compare(home.taps, 1)
            Navigator.closeScreen(presented.page)
            tryCompare(result, "done", true, 30000)
        }

        function test_stackOf() {
            const home = stack.currentItem
            compare(Navigator.stackOf(findChild(home, "barTitle")), stack)
            compare(Navigator.nearestStack(root), null)
            compare(Navigator.stackOf(root), stack)
            verify(!Navigator.canGoBack(home))
        }
    }
}
