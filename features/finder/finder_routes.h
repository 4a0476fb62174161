#pragma once

#include "core/navigation/route_map.h"

#include <QMetaType>
#include <QVariantMap>

// The argument of the map screen: the view type (1: every place found, any
// other: the chosen place alone) and the chosen place when there is one.
struct MapArgs
{
    Q_GADGET
    Q_PROPERTY(int viewType MEMBER viewType)
    Q_PROPERTY(QVariantMap selectedPlace MEMBER selectedPlace)
    Q_PROPERTY(bool hasSelectedPlace MEMBER hasSelectedPlace)
public:
    int viewType = 1;
    QVariantMap selectedPlace;
    bool hasSelectedPlace = false;

    // An integer is the view type; a map gives "viewType" when it is an
    // integer (else 1) and "selectedPlace" when it is a map; else type 1.
    static MapArgs fromArgs(const QVariant &argument);

    bool operator==(const MapArgs &other) const = default;
};
Q_DECLARE_METATYPE(MapArgs)

// moreOptions (the feature grid, also the second tab), qibla,
// mosquesFinder, map, makkahLive and dorvexa.
RouteMap finderRoutes();
