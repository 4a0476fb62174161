import QtQuick
import QtTest
import Sumavel

Item {
    id: root
    width: 300
    height: 300

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    Row {
        id: row
        y: 160
        AppImage { id: unknownSized; name: "not_in_catalogue"; width: 30; height: 20 }
        AppImage { id: unknownBare; name: "not_in_catalogue" }
        AppImage { id: quran; name: "quran"; width: 60; height: 60 }
        AppImage { id: tintedBack; name: "icon_GoBack"; width: 40; height: 40; color: "#00ff00" }
        AppImage { id: spaced; name: "icon_edit 1"; width: 40; height: 40 }
        AppImage { id: quoted; name: "Allah’s Name"; width: 40; height: 40 }
    }

    // The fixture: a red square in the middle of a transparent 40 x 20 picture.
    TintedImage {
        id: fixture
        y: 100
        width: 80
        height: 40
        source: uikitFixtures + "inset_square.svg"
        tint: "#0000ff"
    }

    TestCase {
        name: "AppImage"
        when: windowShown

        function test_unknownNameIsAnEmptyBox() {
            compare(unknownSized.width, 30)
            compare(unknownSized.height, 20)
            verify(!unknownSized.ready)
            compare(unknownBare.width, 0)
            compare(unknownBare.height, 0)
        }

        function test_catalogueImagesDraw() {
            tryVerify(() => quran.ready, 2000, "the vector image")
            tryVerify(() => tintedBack.ready, 2000, "a raster image")
            tryVerify(() => spaced.ready, 2000, "a name with a space")
            tryVerify(() => quoted.ready, 2000, "a name with a curly apostrophe")
        }

        function test_tintIsSourceIn() {
            tryVerify(() => fixture.ready, 30000)
            waitForRendering(fixture)
            const shot = grabImage(root)
            verify(Qt.colorEqual(shot.pixel(40, 120), "#0000ff"), "tinted " + shot.pixel(40, 120))
            verify(Qt.colorEqual(shot.pixel(5, 120), "#ffffff"), "transparent part " + shot.pixel(5, 120))
        }

        function test_tintedTemplateTakesOnlyTheTint() {
            tryVerify(() => tintedBack.ready, 30000)
            waitForRendering(tintedBack)
            // grabImage() takes an item's parent-relative box: grab the root.
            const shot = grabImage(root)
            const at = tintedBack.mapToItem(root, 0, 0)
            // On white, every pixel is a blend of white and the pure tint.
            let tinted = 0
            for (let y = 0; y < 40; ++y) {
                for (let x = 0; x < 40; ++x) {
                    const c = shot.pixel(at.x + x, at.y + y)
                    verify(Math.abs(c.r - c.b) < 0.02 && c.g > 0.98, "pixel " + x + "," + y + " " + c)
                    if (c.r < 0.5)
                        ++tinted
                }
            }
            verify(tinted > 10, "the icon has drawn pixels")
        }

        function test_previousPictureStaysWhileTheNextLoads() {
            tryVerify(() => quran.ready, 30000)
            quran.name = "tasbih"
            verify(quran.ready, "no blank frame between two pictures")
            tryVerify(() => quran.source.toString().indexOf("tasbih") >= 0)
            quran.name = "quran"
        }
    }
}
