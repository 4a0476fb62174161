import QtQuick
import Sumavel

// A 100 x 100 circle with the photo at `url` (http, https or the cloud
// backend's own file addresses only), a small spinner over the placeholder
// while it loads, the placeholder alone without a photo or on failure.
Item {
    id: photo
    property string url
    property color background: "white"
    property color surround: AppColors.background
    readonly property url safeUrl: kit.photoSource(url)
    width: 100
    height: 100

    AccountKit { id: kit }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: photo.background
    }
    AccountSymbol {
        objectName: "profilePhotoPlaceholder"
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        name: "person"
        size: 100
        color: "#FF545458"
    }
    Image {
        id: image
        objectName: "profilePhotoImage"
        anchors.fill: parent
        source: photo.safeUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: true
        sourceSize.width: 200
        sourceSize.height: 200
    }
    // A ring in the surrounding colour cuts the square picture to the
    // circle, on every scene-graph backend.
    Rectangle {
        visible: image.status === Image.Ready
        anchors.centerIn: parent
        width: parent.width + 46
        height: width
        radius: width / 2
        color: "transparent"
        border.width: 23.5
        border.color: photo.surround
    }
    BusyIndicatorSmall {
        anchors.centerIn: parent
        running: image.status === Image.Loading
    }

    component BusyIndicatorSmall: Item {
        id: busy
        property bool running: false
        visible: running
        width: 20; height: 20
        Repeater {
            model: 8
            Rectangle {
                required property int index
                x: 9; width: 2; height: 6; radius: 1
                color: "#FF6C6C70"
                opacity: 0.25 + 0.75 * ((8 - index) % 8) / 8
                transform: Rotation { origin.x: 1; origin.y: 10; angle: index * 45 }
            }
        }
        RotationAnimator on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite; running: busy.running }
    }
}
