import QtQuick
import QtTest
import Sumavel

Item {
    id: root
    width: 200
    height: 200

    Component {
        id: needle
        SmoothRotation {
            width: 100
            height: 100
            Rectangle { objectName: "needleShape"; width: 100; height: 100; color: "red" }
        }
    }

    Component {
        id: bare
        SmoothRotation { Rectangle { width: 64; height: 32 } }
    }

    TestCase {
        name: "SmoothRotation"
        when: windowShown

        function deg(d) { return d * Math.PI / 180 }

        function test_firstDrawingIsImmediate() {
            const r = createTemporaryObject(needle, root, { angle: deg(90) })
            compare(r.shownDegrees, 90)
            compare(r.width, 100)
        }

        function test_turnsTheShortWayWithAnAnimation() {
            const r = createTemporaryObject(needle, root, { angle: deg(350) })
            r.angle = deg(10)
            fuzzyCompare(r.target, deg(370), 1e-9)
            compare(r.shownDegrees, 350, "animated, not jumped")
            tryVerify(() => Math.abs(r.shownDegrees - 370) < 1e-6, 30000)
        }

        function test_sequenceEndsUnreduced() {
            const r = createTemporaryObject(needle, root, { angle: deg(10) })
            r.angle = deg(200)
            r.angle = deg(30)
            fuzzyCompare(r.target, deg(-330), 1e-9)
            tryVerify(() => Math.abs(r.shownDegrees + 330) < 1e-6, 30000)
        }

        function test_hiddenStopsTurningAndResumesOnReturn_data() {
            return [
                { tag: "hidden", hide: r => r.visible = false, show: r => r.visible = true },
                { tag: "parent hidden", hide: r => r.parent.visible = false, show: r => r.parent.visible = true },
                { tag: "page off screen", hide: r => r.live = false, show: r => r.live = true },
            ]
        }

        function test_hiddenStopsTurningAndResumesOnReturn(data) {
            const holder = createTemporaryQmlObject("import QtQuick; Item {}", root)
            const r = createTemporaryObject(needle, holder, { angle: deg(10) })
            data.hide(r)
            r.angle = deg(60)
            r.angle = deg(90)
            wait(50)
            compare(r.shownDegrees, 10, "no turn while hidden")
            fuzzyCompare(r.target, deg(10), 1e-9)
            data.show(r)
            fuzzyCompare(r.target, deg(90), 1e-9)
            tryVerify(() => Math.abs(r.shownDegrees - 90) < 1e-6, 30000)
        }

        function test_asLargeAsItsContent() {
            const r = createTemporaryObject(bare, root)
            compare(r.width, 64)
            compare(r.height, 32)
        }
    }
}
