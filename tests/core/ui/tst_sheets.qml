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
        initialItem: Rectangle { objectName: "homePage"; color: "white" }
    }

    property var log: []

    Component {
        id: sheetPage
        AppScaffold { title: "Sheet" }
    }

    Component {
        id: clipWithRadius
        Item { property real topRadius: 12; width: 80; height: 60 }
    }

    TestCase {
        name: "Sheets"
        when: windowShown

        function init() {
            Navigator.rootStack = stack
            root.log = []
        }

        function cleanup() {
            tryCompare(root, "openOverlays", 0, 30000)
        }

        function test_simpleAlertTakesButtonMessageTitle() {
            const result = Sheets.showSimpleAlert(stack, L10n.tr("Ok"), L10n.tr("Mail Account Setup Error"),
                                                  L10n.tr("No Mail Accounts"), () => root.log.push("tapped"))
            const alert = findChild(root, "simpleAlert")
            compare(findChild(alert, "alertTitle").text, "No Mail Accounts")
            compare(findChild(alert, "alertMessage").text, "Mail Account Setup Error")
            compare(findChild(alert, "alertButtonLabel").text, "Ok")
            tryCompare(alert, "progress", 1, 30000)
            mouseClick(root, 20, 20) // outside: stays
            verify(findChild(root, "simpleAlert") !== null)
            compare(root.log, [])
            mouseClick(findChild(alert, "alertButton"))
            compare(root.log, ["tapped"])
            verify(alert.closing)
            tryCompare(result, "done", true, 30000)
        }

        function test_alertWithoutAction() {
            const result = Sheets.showSimpleAlert(stack, "Ok", "Message", "Title")
            mouseClick(findChild(findChild(root, "simpleAlert"), "alertButton"))
            tryCompare(result, "done", true, 30000)
        }

        function test_actionSheetRunsTheActionAfterClosing() {
            let closingWhenRun = false
            const result = Sheets.showActionSheet(stack, [
                ["Hanafi", () => root.log.push("hanafi")],
                ["Shafi", () => { closingWhenRun = findChild(root, "actionSheet").closing; root.log.push("shafi") }]
            ], { title: "Juristic method", message: "For Asr" })
            const sheet = findChild(root, "actionSheet")
            compare(findChild(sheet, "actionSheetTitle").text, "Juristic method")
            verify(findChild(sheet, "actionSheetTitle").visible)
            compare(findChild(sheet, "actionSheetMessage").text, "For Asr")
            verify(findChild(sheet, "actionSheetMessage").visible)
            compare(findChild(findChild(sheet, "sheetAction0"), "sheetActionLabel").text, "Hanafi")
            compare(findChild(findChild(sheet, "sheetAction1"), "sheetActionLabel").text, "Shafi")
            const cancel = findChild(findChild(sheet, "sheetCancel"), "sheetActionLabel")
            compare(cancel.text, L10n.tr("cancel"))
            verify(cancel.font.weight > 500, "cancel is the default action, drawn bold")
            compare(findChild(findChild(sheet, "sheetAction0"), "sheetActionLabel").font.pixelSize, 20)
            tryCompare(sheet, "progress", 1, 30000)
            mouseClick(findChild(sheet, "sheetAction1"))
            compare(root.log, ["shafi"])
            verify(closingWhenRun, "the sheet was told to close before the action ran")
            tryCompare(result, "done", true, 30000)
        }

        function test_emptyActionSheetAndCancelLabel() {
            const result = Sheets.showActionSheet(stack, [], { cancel: "Close" })
            const sheet = findChild(root, "actionSheet")
            verify(!findChild(sheet, "actionSheetTitle").visible)
            verify(!findChild(sheet, "actionSheetMessage").visible)
            compare(findChild(sheet, "sheetAction0"), null)
            compare(findChild(findChild(sheet, "sheetCancel"), "sheetActionLabel").text, "Close")
            tryCompare(sheet, "progress", 1, 30000)
            mouseClick(findChild(sheet, "sheetCancel"))
            tryCompare(result, "done", true, 30000)
            compare(root.log, [])
        }

        function test_tapOutsideClosesWithoutAction() {
            const result = Sheets.showActionSheet(stack, [["One", () => root.log.push("one")]])
            const sheet = findChild(root, "actionSheet")
            tryCompare(sheet, "progress", 1, 30000)
            mouseClick(root, 100, 50)
            tryCompare(result, "done", true, 30000)
            compare(root.log, [])
        }

        function test_fullScreenWithoutAnimationClosesWithOne() {
            const result = Sheets.presentFullScreen(stack, sheetPage, { animated: false })
            const presented = findChild(root, "presentedScreen")
            compare(findChild(presented, "presentationFrame").y, 0, "shown at once")
            Navigator.closeScreen(presented.page, "picked")
            verify(presented.transitioning, "closing takes its transition")
            verify(!result.done)
            tryVerify(() => result.done || findChild(presented, "presentationFrame").y > 0, 2000, "slides down")
            tryCompare(result, "done", true, 30000)
            compare(result.value, "picked")
        }

        function test_crossDissolveFades() {
            const result = Sheets.presentFullScreen(stack, sheetPage, { animated: false, crossDissolve: true })
            const frame = findChild(findChild(root, "presentedScreen"), "presentationFrame")
            compare(frame.y, 0)
            compare(frame.opacity, 1)
            const presented = findChild(root, "presentedScreen")
            Navigator.closeScreen(presented.page)
            verify(presented.transitioning)
            tryVerify(() => frame.opacity < 1, 2000, "fades out")
            compare(frame.y, 0, "without moving")
            tryCompare(result, "done", true, 30000)
        }

        function test_pageSheetSitsBelowTheTopInset() {
            ScreenInsets.top = 20
            const result = Sheets.presentPageSheet(stack, sheetPage)
            const presented = findChild(root, "presentedScreen")
            const frame = findChild(presented, "presentationFrame")
            const barrier = findChild(presented, "sheetBarrier")
            verify(barrier.visible)
            verify(Qt.colorEqual(barrier.color, "#66000000"))
            tryCompare(frame, "y", 30, 30000)
            compare(frame.topRadius, 10)
            const bar = findChild(presented.page, "appBar")
            tryVerify(() => bar.mapToItem(root, 0, 0).y === 30, 1000, "the page lays out without the top inset")
            compare(barrier.opacity, 1)
            Navigator.closeScreen(presented.page, 5)
            tryCompare(result, "done", true, 30000)
            compare(result.value, 5)
            ScreenInsets.top = 0
        }

        function test_transparentPageSheetKeepsTheInset() {
            ScreenInsets.top = 20
            const result = Sheets.presentPageSheet(stack, sheetPage, { transparent: true })
            const presented = findChild(root, "presentedScreen")
            const frame = findChild(presented, "presentationFrame")
            tryCompare(frame, "y", 30, 30000)
            compare(frame.topRadius, 0)
            verify(!frame.clip)
            compare(presented.stackView.y, -30, "the page keeps the top inset in its layout")
            const bar = findChild(presented.page, "appBar")
            tryVerify(() => bar.mapToItem(root, 0, 0).y === 20, 1000, "below the inset, on the screen")
            Navigator.closeScreen(presented.page)
            tryCompare(result, "done", true, 30000)
            ScreenInsets.top = 0
        }

        // The effects made only where the scene graph runs shaders (never in
        // these software runs): the dialog's blurred backdrop and the
        // presentation's rounded-top mask, which follows its clip's radius.
        function test_shaderEffectsOfTheLayersAreMade() {
            const backdrop = Qt.createComponent("qrc:/qt/qml/Sumavel/core/ui/BlurredBackdrop.qml")
            compare(backdrop.status, Component.Ready, backdrop.errorString())
            const madeBackdrop = backdrop.createObject(root, { width: 100, height: 100 })
            verify(madeBackdrop)
            madeBackdrop.destroy()
            const clip = clipWithRadius.createObject(root)
            const mask = Qt.createComponent("qrc:/qt/qml/Sumavel/core/ui/RoundedTopMask.qml")
            compare(mask.status, Component.Ready, mask.errorString())
            const madeMask = mask.createObject(clip, { width: clip.width, height: clip.height })
            compare(madeMask.topRadius, 12)
            compare(madeMask.maskSource.width, clip.width)
            clip.topRadius = 20
            compare(madeMask.topRadius, 20)
            clip.destroy()
        }

        function test_colourHelpers() {
            verify(Qt.colorEqual(Sheets.borderThemeColor("#80123456"), "#26123456"))
            verify(Qt.colorEqual(Sheets.tintIfTemplate(), "#404040"))
            // The border tint of the stored theme (none stored: ThemeColor14).
            verify(Qt.colorEqual(AppColors.borderThemeColor(), "#26007fff"))
            verify(Qt.colorEqual(AppColors.named("ThemeColor28"), "#ff000000"))
            compare(AppColors.themeNames.length, 27)
        }
    }

    // Sheets and presentations currently on the overlay (the stack's parent).
    readonly property int openOverlays: {
        let n = 0
        for (let i = 0; i < root.children.length; ++i) {
            const c = root.children[i]
            if (c.objectName === "actionSheet" || c.objectName === "simpleAlert" || c.objectName === "presentedScreen")
                ++n
        }
        return n
    }
}
