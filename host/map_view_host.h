#pragma once

#include <QObject>

class DesktopHostChannels;
class DesktopPlatformViews;

// The host's map view "sumavel/apple_map": makes the desktop tile map from
// the creation parameters and answers its per-view channel
// "sumavel/apple_map_<id>": "setMapType" (an integer) changes the map
// type; a tap on a callout's button calls "calloutTapped" with the marker's
// tag in the app.
class MapViewHost : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kViewType = "sumavel/apple_map";
    static constexpr auto kChannelPrefix = "sumavel/apple_map_";

    static void install(DesktopPlatformViews *views, DesktopHostChannels *channels);
};
