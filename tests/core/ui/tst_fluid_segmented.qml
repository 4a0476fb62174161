import QtQuick
import QtTest
import Sumavel

Item {
    id: root
    width: 340
    height: 200

    property var reports: []

    FluidSegmentedControl {
        id: control
        x: 20
        y: 40
        width: 300
        labels: ["Books", "Guides", "A rather long third label"]
        selectedColor: "#ff0000"
        onChanged: (index) => root.reports.push(index)
    }

    SignalSpy {
        id: changedSpy
        target: control
        signalName: "changed"
    }

    TestCase {
        name: "FluidSegmentedControl"
        when: windowShown

        function init() {
            control.selection.moveTo(0)
            tryCompare(control.selection, "animating", false, 30000)
            control.selection.moveTo(0)
            tryCompare(control.selection, "animating", false, 30000)
            changedSpy.clear()
            root.reports = []
        }

        function pixel(x, y) {
            const shot = grabImage(root)
            return shot.pixel(control.x + x, control.y + y)
        }

        function test_size() {
            compare(control.height, 40)
            compare(control.selection.segmentWidth, 100)
        }

        function test_tapSelectsAfterTheMove() {
            mouseClick(control, 199, 20)
            compare(changedSpy.count, 0, "nothing during the move")
            tryCompare(changedSpy, "count", 1, 30000)
            compare(changedSpy.signalArguments[0][0], 1)
            compare(root.reports, [1])
            mouseClick(control, 200, 20)
            tryCompare(changedSpy, "count", 2, 30000)
            compare(changedSpy.signalArguments[1][0], 2)
            mouseClick(control, 299, 20) // the selected one: animates, reports nothing
            wait(400)
            compare(changedSpy.count, 2)
        }

        function test_selectorColoursTheSegment() {
            control.selection.moveTo(1)
            tryCompare(control.selection, "position", 1, 30000)
            waitForRendering(control)
            // Inside the selector, off the label: the selected colour; the
            // first segment's background: white.
            verify(Qt.colorEqual(pixel(150, 4), "#ff0000"), "selector " + pixel(150, 4))
            verify(Qt.colorEqual(pixel(50, 4), "#ffffff"), "background " + pixel(50, 4))
        }

        function test_dragFollowsTheFingerAndSettlesOnRelease() {
            mousePress(control, 50, 20)
            mouseMove(control, 80, 20)
            mouseMove(control, 140, 20)
            mouseMove(control, 200, 20)
            compare(control.selection.position, 1.5)
            verify(!control.selection.animating)
            compare(changedSpy.count, 0, "never during a drag")
            mouseRelease(control, 200, 20)
            tryCompare(changedSpy, "count", 1, 30000)
            compare(changedSpy.signalArguments[0][0], 2, "1.5 rounds to 2")
        }

        function test_segmentsRunFromTheLeftInRightToLeft() {
            control.LayoutMirroring.enabled = true
            mouseClick(control, 250, 20)
            tryCompare(changedSpy, "count", 1, 30000)
            compare(changedSpy.signalArguments[0][0], 2, "the rightmost box is the last segment")
            waitForRendering(control)
            verify(Qt.colorEqual(pixel(250, 4), "#ff0000"))
            control.LayoutMirroring.enabled = false
        }

        function test_ownerChangesTheIndex() {
            control.initialIndex = 2
            compare(control.selection.settled, 2)
            tryCompare(control.selection, "position", 2, 30000)
            wait(50)
            compare(changedSpy.count, 0)
            control.initialIndex = 0
        }
    }
}
