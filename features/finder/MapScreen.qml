import QtQuick
import Sumavel

// The map of mosques: the host's map view with one pin per place (or the
// chosen place), the map type chosen in the bar; a callout's button offers
// directions.
AppScaffold {
    id: page
    objectName: "mapScreen"

    property var routeArgs

    MapScreenState {
        id: mapState
        screen: page
        routeArgs: page.routeArgs
        onDirectionsRequested: (tag, title, actions, cancel) => Sheets.showActionSheet(page, actions.map((label, i) => [label, () => mapState.openDirections(tag, i)]), { title: title, cancel: cancel })
    }

    backgroundColor: AppColors.background
    titleView: Component {
        FluidSegmentedControl {
            objectName: "mapTypeControl"
            width: 227
            height: 32
            labels: mapState.segmentTitles
            initialIndex: mapState.mapType
            onChanged: (index) => mapState.chooseMapType(index)
        }
    }

    PlatformView {
        objectName: "mapPlatformView"
        anchors.fill: parent
        viewType: "sumavel/apple_map"
        creationParams: mapState.creationParams
        onCreated: (id) => mapState.viewCreated(id)
    }

    Component.onCompleted: mapState.start()
}
