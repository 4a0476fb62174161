import QtQuick
import QtQuick.Controls
import QtTest
import Sumavel

// A small gallery of the UI kit, rendered offscreen to uikit_gallery.png in
// the test's working folder for a look by eye.
Item {
    id: root
    width: 390
    height: 844

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: galleryPage
        AppScaffold {
            title: "UI kit"
            actions: [
                AppBarButton { name: "icon_Add"; size: 22; color: Prefs.themeColor },
                AppBarButton { name: "settings"; size: 22; color: "#404040" }
            ]

            Column {
                width: parent.width
                spacing: 18
                topPadding: 12

                FluidSegmentedControl {
                    objectName: "gallerySegments"
                    x: 16
                    width: parent.width - 32
                    labels: ["Books", "Guides", "Videos"]
                    initialIndex: 1
                }

                Flow {
                    x: 16
                    width: parent.width - 32
                    spacing: 10
                    Repeater {
                        model: ["quran", "tasbih", "qibla_compass", "zakat", "dua", "alarm",
                                "Fajr", "Dhuhr", "Asr", "Maghrib", "Isha", "icon_Mosque",
                                "bold_quran", "icon_GoBack", "cross", "Allah’s Name"]
                        Rectangle {
                            required property string modelData
                            width: 80
                            height: 80
                            radius: 10
                            color: "#f1f8ff"
                            AppImage {
                                anchors.centerIn: parent
                                width: 52
                                height: 52
                                name: parent.modelData
                                color: ImageCatalog.isTemplate(parent.modelData) ? Prefs.themeColor : undefined
                            }
                        }
                    }
                }

                Row {
                    x: 16
                    spacing: 24
                    SmoothRotation {
                        width: 80
                        height: 80
                        angle: Math.PI / 4
                        AppImage { width: 80; height: 80; name: "neddle" }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Roboto medium 18"
                        font: AppFont.medium(18)
                    }
                }

                Item {
                    width: parent.width
                    height: 150
                    ProgressHud {
                        objectName: "galleryHud"
                        anchors.fill: parent
                    }
                }
            }
        }
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        function test_renderGallery() {
            Navigator.rootStack = stack
            Navigator.pushOnRoot(galleryPage)
            wait(500)
            waitForRendering(stack)
            const shot = grabImage(root)
            const path = uikitOutputDir + "/uikit_gallery.png"
            shot.save(path) // throws when it cannot write
            // The selector shows the theme colour on the middle segment, as
            // dark as its white label needs.
            const segments = findChild(stack.currentItem, "gallerySegments")
            const p = segments.mapToItem(root, segments.width / 2, 4)
            compare("" + shot.pixel(p.x, p.y), "" + Prefs.themeInk)
            // The progress box is white, centred in its space, with a soft
            // shadow fading out around it.
            const hud = findChild(stack.currentItem, "galleryHud")
            const box = findChild(hud, "progressHudBox")
            compare(box.width, 100)
            compare(box.radius, 14)
            const c = box.mapToItem(root, 0, 0)
            const hudAt = hud.mapToItem(root, 0, 0)
            compare(c.x - hudAt.x, (hud.width - 100) / 2)
            verify(Qt.colorEqual(shot.pixel(c.x + 10, c.y + 10), "#ffffff"))
            const near = shot.pixel(c.x + 50, c.y + 102)
            const far = shot.pixel(c.x + 50, c.y + 130)
            verify(near.r < 0.97 && near.r > 0.7, "shadow below the box " + near)
            verify(Qt.colorEqual(far, "#ffffff"), "no shadow far away " + far)
        }
        function test_renderSheets() {
            Navigator.rootStack = stack
            Navigator.pushOnRoot(galleryPage)
            const sheet = Sheets.showActionSheet(stack, [["Hanafi", () => {}], ["Shafi, Maliki, Hanbali", () => {}]],
                                                 { title: "Juristic method" })
            tryCompare(findChild(root, "actionSheet"), "progress", 1, 30000)
            waitForRendering(stack)
            grabImage(root).save(uikitOutputDir + "/uikit_action_sheet.png")
            mouseClick(findChild(root, "sheetCancel"))
            tryCompare(sheet, "done", true, 30000)

            const alert = Sheets.showSimpleAlert(stack, "Ok", "Mail Account Setup Error", "No Mail Accounts")
            tryCompare(findChild(root, "simpleAlert"), "progress", 1, 30000)
            waitForRendering(stack)
            grabImage(root).save(uikitOutputDir + "/uikit_alert.png")
            mouseClick(findChild(root, "alertButton"))
            tryCompare(alert, "done", true, 30000)

            ScreenInsets.top = 20
            const sheetPage = Sheets.presentPageSheet(stack, galleryPage)
            tryCompare(findChild(root, "presentedScreen"), "progress", 1, 30000)
            waitForRendering(stack)
            grabImage(root).save(uikitOutputDir + "/uikit_page_sheet.png")
            Navigator.closeScreen(findChild(root, "presentedScreen").page)
            tryCompare(sheetPage, "done", true, 30000)
            ScreenInsets.top = 0
        }
    }
}
